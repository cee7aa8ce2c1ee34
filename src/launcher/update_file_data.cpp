#include "launcher/update_file_data.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "launcher/file_read.h"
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

// A text member: a JSON string, or null for "no text". The view is into the parser's
// buffer, valid until its next parse.
std::optional<std::string_view> ReadTextMember(simdjson::dom::element value, std::string_view key,
                                               std::string_view member) {
  if (value.type() == Type::NULL_VALUE) return std::nullopt;
  if (value.type() != Type::STRING) Fail(Where(key, member), "expected a text");
  return value.get_string().value_unsafe();
}

// One entry as read, before its texts are kept by the list.
struct ReadEntry {
  std::optional<std::string_view> path;
  std::optional<std::string_view> md5;
  std::int64_t size = 0;
};

ReadEntry ReadItem(simdjson::dom::element value, std::string_view key) {
  if (value.type() != Type::OBJECT) Fail(Where(key, ""), "expected an object");
  ReadEntry item;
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

// True when text is printable ASCII without '"' and '\\', which JSON carries as it is. Eight bytes
// at a time: for a word x, (x - 0x01..01 * k) & ~x & 0x80..80 is non-zero exactly when a byte
// of x is below k (k <= 0x80; single byte flags may be spurious, their union is not), and a
// byte equal to c is a byte of x ^ (0x01..01 * c) below 1.
bool PlainText(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto below = [](std::uint64_t x, std::uint64_t k) { return (x - kOnes * k) & ~x & kHighs; };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    if (((x & kHighs) | below(x, 0x20) | below(x ^ (kOnes * '"'), 1) |
         below(x ^ (kOnes * '\\'), 1)) != 0) {
      return false;
    }
  }
  for (; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u >= 0x80 || u == '"' || u == '\\') return false;
  }
  return true;
}

// Paths and MD5 texts are plain printable ASCII almost always and go out as they are; anything
// else takes the strict writer's escaping, so every list text is standard JSON.
void AppendString(std::string& out, std::string_view text) {
  if (!PlainText(text)) {
    out.append(platform::json::WriteCompact(platform::json::Value(text)));
    return;
  }
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

void AppendText(std::string& out, const ListText& text) {
  if (!text) {
    out.append("null");
    return;
  }
  AppendString(out, *text);
}

constexpr std::string_view kListStart = R"({"Files":{)";
constexpr std::string_view kListEnd = "}}";

// One member of "Files", after a comma unless it is the first.
void AppendEntry(std::string& out, std::string_view key, const UpdateFileItem& item, bool& first) {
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

simdjson::padded_string_view PaddedView(std::string_view padded) {
  return simdjson::padded_string_view(padded.data(), padded.size(),
                                      padded.size() + simdjson::SIMDJSON_PADDING);
}

// The text of a JSON string token as On-Demand gives it, when it has no escape. simdjson's first
// stage has checked the bytes and ended the token at the next structural character, so only
// white space may follow the closing quote. A list text without any backslash (noEscapes) has
// no escape in any of its strings, and the search for one is left out.
bool PlainString(std::string_view token, std::string_view& text, bool noEscapes) {
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r')) {
    token.remove_suffix(1);
  }
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return false;
  text = token.substr(1, token.size() - 2);
  return noEscapes || std::memchr(text.data(), '\\', text.size()) == nullptr;
}

// Whether the member value whose raw token this is ends where a member may end: at a comma or
// at its object's closing brace. On-Demand does not look at what follows a value it was not
// asked to parse, so a colon there ({"md5":"m":1}) would otherwise slip through; the byte after
// the token is the next structural character (or the padding's zero at the end of the text).
bool EndsMember(std::string_view token) {
  const char next = token.data()[token.size()];
  return next == ',' || next == '}';
}

// The token of a member's name, which starts one byte before raw (On-Demand's view of the name)
// and ends at the colon before the value (only white space lies between).
std::string_view NameToken(const char* raw, const char* value) {
  const char* colon = value - 1;
  while (colon > raw && *colon != ':') --colon;
  return {raw - 1, static_cast<std::size_t>(colon - (raw - 1))};
}

// 1, 2 and 4 for an entry member named exactly "path", "md5" and "size", else 0; raw is the
// name's first byte. Byte by byte, which reads no further than the name's closing quote (and
// costs less than a call to memcmp).
unsigned MemberBit(const char* raw) {
  const auto is = [raw](std::string_view quoted) {
    for (std::size_t i = 0; i < quoted.size(); ++i) {
      if (raw[i] != quoted[i]) return false;
    }
    return true;
  };
  return is("path\"") ? 1U : is("md5\"") ? 2U : is("size\"") ? 4U : 0U;
}

}  // namespace

std::string_view UpdateFileData::KeepPadded(UpdateFileMap& list, std::string_view text) {
  return list.KeepWithSpare(SkipByteOrderMark(text), simdjson::SIMDJSON_PADDING);
}

UpdateFileData UpdateFileData::FromJson(std::string_view text) {
  // The fast reader's list keeps the padded copy of the text, and its texts are views into it.
  UpdateFileData data;
  const std::string_view padded = KeepPadded(data.Files, text);
  if (ReadCanonical(padded, data.Files)) return data;
  return ReadAny(padded);
}

std::optional<UpdateFileData> UpdateFileData::FastReadForTests(std::string_view text) {
  UpdateFileData data;
  if (!ReadCanonical(KeepPadded(data.Files, text), data.Files)) return std::nullopt;
  return data;
}

UpdateFileData UpdateFileData::FullReadForTests(std::string_view text) {
  UpdateFileMap holder;
  return ReadAny(KeepPadded(holder, text));
}

// The fast reader relies on simdjson On-Demand checking only the values it is asked for: it
// asks for every one, declines any member, type, repetition or escape outside the canonical
// form and checks that nothing follows the list. What it declines, errors included, the full
// reader reads again, so every message and result are the full reader's.
bool UpdateFileData::ReadCanonical(std::string_view padded, UpdateFileMap& list) {
  namespace od = simdjson::ondemand;
  thread_local od::parser parser;
  od::document document;
  od::object root;
  if (parser.iterate(PaddedView(padded)).get(document) || document.get_object().get(root)) {
    return false;
  }
  const bool noEscapes = std::memchr(padded.data(), '\\', padded.size()) == nullptr;
  bool listed = false;
  for (simdjson::simdjson_result<od::field> rootMember : root) {
    od::field files;
    od::object entries;
    if (listed || std::move(rootMember).get(files) || files.key() != "Files" ||
        files.value().get_object().get(entries)) {
      return false;
    }
    listed = true;
    for (simdjson::simdjson_result<od::field> entryMember : entries) {
      od::field entry;
      od::object members;
      std::string_view key;
      if (std::move(entryMember).get(entry)) return false;
      const auto* const name = reinterpret_cast<const char*>(entry.key().raw());
      if (!PlainString(NameToken(name, entry.value().raw_json_token().data()), key, noEscapes) ||
          entry.value().get_object().get(members)) {
        return false;
      }
      if (constexpr std::size_t kSample = 16; list.size() == kSample) {
        // The list is sized once, from the text its first entries took.
        const std::size_t expected =
            padded.size() / (static_cast<std::size_t>(name - padded.data()) / kSample + 1);
        list.entries_.reserve(expected + expected / 8);
        list.hashes_.reserve(expected + expected / 8);
      }
      // Each member once: the bits of path, md5 and size seen.
      unsigned seen = 0;
      std::string_view texts[2];
      std::uint64_t size = 0;
      for (simdjson::simdjson_result<od::field> itemMember : members) {
        od::field member;
        if (std::move(itemMember).get(member)) return false;
        const unsigned bit = MemberBit(reinterpret_cast<const char*>(member.key().raw()));
        if (bit == 0 || (seen & bit) != 0) return false;
        seen |= bit;
        // Unsigned: a size with a sign goes to the full reader (which takes "-0" as 0).
        if (bit == 4) {
          if (member.value().get_uint64().get(size) != simdjson::SUCCESS) return false;
        } else {
          const std::string_view token = member.value().raw_json_token();
          if (!EndsMember(token) || !PlainString(token, texts[bit - 1], noEscapes)) return false;
        }
      }
      if (seen != 7 ||
          size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return false;
      }
      list.AppendKept(key, UpdateFileMap::Hash(key), texts[0], texts[1],
                      static_cast<std::int64_t>(size));
    }
  }
  // Nothing may follow the list; a repeated key is the full reader's to report.
  return listed && document.current_location().error() == simdjson::OUT_OF_BOUNDS &&
         list.Rehash(2 * list.size()) == list.size();
}

UpdateFileData UpdateFileData::ReadAny(std::string_view padded) {
  // One parser per thread keeps its buffers between lists.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (const auto error = parser.parse(PaddedView(padded)).get(root); error != simdjson::SUCCESS) {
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
    UpdateFileMap& list = data.Files;
    list.Clear();
    list.entries_.reserve(files.size());
    list.hashes_.reserve(files.size());
    // Every kept text is a string of the list text, at most as long as its source there.
    list.ReserveTexts(padded.size());
    // The entries are read first and indexed at once after (Rehash asks for the slots ahead
    // of use). A repeated key is still reported before any fault of a later entry, as if the
    // entries were checked one by one.
    const auto failRepeated = [&list] {
      if (const std::size_t at = list.Rehash(2 * list.size()); at != list.size()) {
        Fail(Where(list.entries_[at].first, ""), "the key is repeated");
      }
    };
    try {
      for (simdjson::dom::key_value_pair entry : files) {
        const ReadEntry read = ReadItem(entry.value, entry.key);
        const std::string_view key = list.Keep(entry.key);
        // A list names most files by their path: such a path shares the key's bytes.
        ListText path;
        if (read.path) {
          path = *read.path == key ? UpdateFileMap::Borrow(key) : list.KeepText(*read.path);
        }
        UpdateFileItem item{std::move(path), read.md5 ? list.KeepText(*read.md5) : ListText(),
                            read.size};
        list.AppendUnindexed(key, UpdateFileMap::Hash(key), std::move(item));
      }
    } catch (const JsonError&) {
      failRepeated();
      throw;
    }
    failRepeated();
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

std::optional<UpdateFileData> UpdateFileData::ReadFile(std::string_view what,
                                                       const std::filesystem::path& path) {
  const std::optional<std::string> text = ReadFileLogged(what, path);
  if (!text) return std::nullopt;
  try {
    return FromJson(*text);
  } catch (const JsonError& e) {
    LogFileReadFailure(what, "read", path, e.what());
    return std::nullopt;
  }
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
  const std::vector<std::uint32_t>& remoteHashes = RomateFileList.Files.hashes_;
  // A remote list is most often the next version of the local one, in the same order, so the
  // local entry after the last one found is tried first: it lies next in memory, where the
  // index would take three reads from far apart. Keys are unique in a list, so a key found
  // there is that key's entry, as the index would have found it.
  const std::vector<UpdateFileMap::Entry>& localEntries = local.entries_;
  const std::vector<std::uint32_t>& localHashes = local.hashes_;
  std::size_t next = 0;
  // While the orders differ, the local slot of a key a few entries ahead is asked for while
  // this one is compared.
  constexpr std::size_t kAhead = 8;
  bool indexed = false;  // the last key was looked up in the index
  for (std::size_t i = 0; i < remote.size(); ++i) {
    if (indexed && i + kAhead < remote.size()) local.Prefetch(remoteHashes[i + kAhead]);
    const std::uint32_t hash = remoteHashes[i];
    const auto& [key, item] = remote[i];
    std::size_t at = next;
    indexed = at >= localEntries.size() || localHashes[at] != hash || localEntries[at].first != key;
    if (indexed) at = local.PositionOf(key, hash);
    if (at != localEntries.size()) {
      next = at + 1;
      const UpdateFileItem& known = localEntries[at].second;
      if (known.md5 == item.md5 && known.size == item.size) continue;
    }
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
