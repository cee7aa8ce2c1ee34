#include "launcher/update_file_data.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <stdexcept>

#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/text_pieces.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/json/value.h"

namespace launcher {

namespace {

using platform::json::JsonError;
using Type = simdjson::dom::element_type;

[[noreturn]] void Fail(std::string_view where, std::string_view what) {
  throw JsonError(std::string(where) + ": " + std::string(what));
}

std::string Where(std::string_view key, std::string_view member) {
  std::string where = "Files.";
  where.append(key);
  if (!member.empty()) where.append(".").append(member);
  return where;
}

// A text member: a JSON string, or null for "no text".
std::optional<std::string> ReadTextMember(simdjson::dom::element value, std::string_view key,
                                          std::string_view member) {
  if (value.type() == Type::NULL_VALUE) return std::nullopt;
  if (value.type() != Type::STRING) Fail(Where(key, member), "expected a text");
  return std::string(value.get_string().value_unsafe());
}

UpdateFileItem ReadItem(simdjson::dom::element value, std::string_view key) {
  if (value.type() != Type::OBJECT) Fail(Where(key, ""), "expected an object");
  UpdateFileItem item;
  const simdjson::dom::object members = value.get_object().value_unsafe();
  for (simdjson::dom::key_value_pair member : members) {
    if (member.key == "path") {
      item.path = ReadTextMember(member.value, key, "path");
    } else if (member.key == "md5") {
      item.md5 = ReadTextMember(member.value, key, "md5");
    } else if (member.key == "size") {
      // A size written with a fraction or an exponent is not a size, even when integral.
      if (member.value.type() != Type::INT64) {
        Fail(Where(key, "size"), member.value.type() == Type::UINT64
                                     ? "the integer does not fit 64 signed bits"
                                     : "expected an integer");
      }
      item.size = member.value.get_int64().value_unsafe();
      if (item.size < 0) Fail(Where(key, "size"), "a size is never negative");
    }
  }
  return item;
}

// Paths and MD5 texts are plain printable ASCII almost always and go out as they are; anything
// else takes the strict writer's escaping, so every list text is standard JSON.
void AppendString(std::string& out, const std::string& text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (!plain) {
    out.append(platform::json::WriteCompact(platform::json::Value(text)));
    return;
  }
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

void AppendText(std::string& out, const std::optional<std::string>& text) {
  if (!text) {
    out.append("null");
    return;
  }
  AppendString(out, *text);
}

constexpr std::string_view kListStart = R"({"Files":{)";
constexpr std::string_view kListEnd = "}}";

// One member of "Files", after a comma unless it is the first.
void AppendEntry(std::string& out, const std::string& key, const UpdateFileItem& item,
                 bool& first) {
  if (!first) out.push_back(',');
  first = false;
  AppendString(out, key);
  out.append(R"(:{"path":)");
  AppendText(out, item.path);
  out.append(R"(,"md5":)");
  AppendText(out, item.md5);
  out.append(R"(,"size":)");
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, item.size);
  out.append(digits, written.ptr);
  out.push_back('}');
}

}  // namespace

std::uint32_t UpdateFileMap::Hash(std::string_view key) {
  const std::size_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t UpdateFileMap::SlotOf(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == 0) return i;
    if (slot.hash == hash && entries_[slot.entry - 1].first == key) return i;
  }
}

void UpdateFileMap::Rehash(std::size_t slotCount) {
  std::size_t size = 16;
  while (size < slotCount) size *= 2;
  slots_.assign(size, Slot{});
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint32_t hash = Hash(entries_[i].first);
    slots_[SlotOf(entries_[i].first, hash)] = {hash, static_cast<std::uint32_t>(i + 1)};
  }
}

void UpdateFileMap::Reserve(std::size_t n) {
  entries_.reserve(n);
  if (slots_.size() < 2 * n) Rehash(2 * n);
}

const UpdateFileItem* UpdateFileMap::Find(std::string_view key) const {
  return FindHashed(key, Hash(key));
}

const UpdateFileItem* UpdateFileMap::FindHashed(std::string_view key, std::uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[SlotOf(key, hash)];
  return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].second;
}

void UpdateFileMap::Prefetch(std::uint32_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

bool UpdateFileMap::Set(std::string key, UpdateFileItem item) {
  const std::uint32_t hash = Hash(key);
  return SetHashed(std::move(key), hash, std::move(item));
}

bool UpdateFileMap::SetHashed(std::string key, std::uint32_t hash, UpdateFileItem item) {
  if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
    throw std::length_error("a file list holds at most 2^32 - 2 entries");
  }
  if (2 * (entries_.size() + 1) > slots_.size()) Rehash(4 * (entries_.size() + 1));
  Slot& slot = slots_[SlotOf(key, hash)];
  if (slot.entry != 0) {
    entries_[slot.entry - 1].second = std::move(item);
    return false;
  }
  entries_.emplace_back(std::move(key), std::move(item));
  slot = {hash, static_cast<std::uint32_t>(entries_.size())};
  return true;
}

void UpdateFileMap::Clear() {
  entries_.clear();
  slots_.clear();
}

UpdateFileData UpdateFileData::FromJson(std::string_view text) {
  // One parser per thread keeps its buffers between lists.
  thread_local simdjson::dom::parser parser;
  const simdjson::padded_string padded(SkipByteOrderMark(text));
  simdjson::dom::element root;
  if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS) {
    throw JsonError(std::string("invalid JSON: ") + simdjson::error_message(error));
  }
  if (root.type() != Type::OBJECT) Fail("file list", "expected an object");

  UpdateFileData data;
  bool listed = false;
  const simdjson::dom::object members = root.get_object().value_unsafe();
  for (simdjson::dom::key_value_pair member : members) {
    if (member.key != "Files") continue;
    listed = true;
    if (member.value.type() != Type::OBJECT) Fail("Files", "expected an object");
    const simdjson::dom::object files = member.value.get_object().value_unsafe();
    // A repeated "Files" member replaces the earlier one, as in every launcher record.
    data.Files.Clear();
    data.Files.Reserve(files.size());
    for (simdjson::dom::key_value_pair entry : files) {
      // The slot is asked for first; reading the item's texts hides the wait for it.
      const std::uint32_t hash = UpdateFileMap::Hash(entry.key);
      data.Files.Prefetch(hash);
      UpdateFileItem item = ReadItem(entry.value, entry.key);
      if (!data.Files.SetHashed(std::string(entry.key), hash, std::move(item))) {
        Fail(Where(entry.key, ""), "the key is repeated");
      }
    }
  }
  // Without the member the answer says nothing (a server's empty reply, say); taken as a list
  // of nothing to fetch it would advance the version over content never installed.
  if (!listed) Fail("file list", "no \"Files\" member");
  return data;
}

std::optional<UpdateFileData> UpdateFileData::TryParse(std::string_view text, std::string* error) {
  try {
    return FromJson(text);
  } catch (const JsonError& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
}

std::optional<UpdateFileData> UpdateFileData::ReadFile(const std::filesystem::path& path,
                                                       std::string* error) {
  std::string text;
  try {
    text = platform::io::ReadText(path);
  } catch (const platform::io::IoError& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
  return TryParse(text, error);
}

std::string UpdateFileData::ToJson() const {
  std::string out;
  // Room for a typical entry (a path twice, 32 digits, a size) saves most regrowth.
  out.reserve(16 + Files.size() * 128);
  out.append(kListStart);
  bool first = true;
  for (const auto& [key, item] : Files) AppendEntry(out, key, item, first);
  out.append(kListEnd);
  return out;
}

std::vector<UpdateFileItem> UpdateFileData::CalcResDiffList(const UpdateFileData& AppValidFileList,
                                                            const UpdateFileData& RomateFileList) {
  std::vector<UpdateFileItem> result;
  // The record is a file list of the result; its keys are the remote list's, unique already,
  // so its text is written straight from the entries instead of through a second list.
  std::string record(kListStart);
  bool first = true;
  const UpdateFileMap& local = AppValidFileList.Files;
  const std::vector<UpdateFileMap::Entry>& remote = RomateFileList.Files.entries_;
  // The local slot of a key a few entries ahead is asked for while this one is compared.
  constexpr std::size_t kAhead = 8;
  std::array<std::uint32_t, kAhead> hashes{};
  for (std::size_t i = 0; i < remote.size() && i < kAhead; ++i) {
    hashes[i] = UpdateFileMap::Hash(remote[i].first);
    local.Prefetch(hashes[i]);
  }
  for (std::size_t i = 0; i < remote.size(); ++i) {
    const std::uint32_t hash = hashes[i % kAhead];
    if (i + kAhead < remote.size()) {
      hashes[i % kAhead] = UpdateFileMap::Hash(remote[i + kAhead].first);
      local.Prefetch(hashes[i % kAhead]);
    }
    const auto& [key, item] = remote[i];
    const UpdateFileItem* known = local.FindHashed(key, hash);
    if (known != nullptr && known->md5 == item.md5 && known->size == item.size) continue;
    result.push_back(item);
    AppendEntry(record, key, item, first);
  }
  record.append(kListEnd);
  try {
    platform::io::WriteFile(MainIoUtils::UpdateRecordPath(), record);
  } catch (const platform::io::IoError& e) {
    // Nothing reads the record; the update goes on without it.
    LogError(std::string("UpdateRecord write failed: ") + e.what());
  }
  return result;
}

}  // namespace launcher
