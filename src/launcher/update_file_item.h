#pragma once
// UpdateFileItem: one entry of a file list (a resource file's relative path, its MD5 text by
// the file check rule, and its size), with the checks every use of an entry goes through.
//
// Entries come from outside (the packaged list, the content server), so their names are
// checked before they become paths: CheckedPath and CheckedMd5Path give a place inside the
// bundle folder or nothing, and an entry without one fails as an item (its copy or download
// fails; nothing is written anywhere).
//
//   std::optional<fs::path> target = item.CheckedPath(MainIoUtils::BundlePath());
//   std::optional<fs::path> stored = item.CheckedMd5Path(MainIoUtils::BundlePath());
//   if (!target || !stored) { ...the item fails... }
//   if (item.Matches(receivedBytes)) { ...accept... }
//
// A member the list did not give is std::nullopt (written back as null), which the
// difference tells apart from an empty text.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace launcher {

class UpdateFileMap;

// A text of a file list entry that may be missing, read like a std::optional<std::string>
// (has_value, *, ->, value_or, ==) but holding a std::string_view.
//
// A list read from JSON holds a hundred thousand entries; their texts live in the list's own
// arena, and an entry inside the list only points there (no allocation per text). Such a
// text is only made by UpdateFileMap, which keeps it inside the list that owns the arena
// (readers see entries through const references). A copy always owns its bytes, so an entry
// copied out of a list (the difference's result) stays valid after the list is gone.
//
//   ListText md5 = "0cc1";            // owns its bytes
//   if (md5 && md5->starts_with("0c")) { ... }
//   std::string shown = md5.value_or("");
class ListText {
 public:
  ListText() = default;
  ListText(std::nullopt_t) {}
  ListText(std::string_view text) { Own(text); }
  ListText(const std::string& text) { Own(text); }
  ListText(const char* text) { Own(text); }
  ListText(const std::optional<std::string>& text) {
    if (text) Own(*text);
  }

  ListText(const ListText& other) {
    if (other.present_) Own(*other);
  }
  ListText& operator=(const ListText& other) {
    if (this != &other) *this = ListText(other);
    return *this;
  }
  ListText(ListText&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        present_(std::exchange(other.present_, false)),
        owned_(std::exchange(other.owned_, false)) {}
  ListText& operator=(ListText&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      present_ = std::exchange(other.present_, false);
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  // Only reads the text's fields: a list's entries are destroyed a hundred thousand at a time.
  ~ListText() {
    if (owned_) delete[] data_;
  }

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  // The text; empty when missing.
  std::string_view operator*() const { return {data_, size_}; }
  // For calls like text->starts_with(...): a view of the text valid for this statement.
  struct Arrow {
    std::string_view text;
    const std::string_view* operator->() const { return &text; }
  };
  Arrow operator->() const { return {**this}; }
  std::string value_or(std::string_view fallback) const {
    return std::string(present_ ? **this : fallback);
  }

  // Missing equals only missing; texts compare exactly.
  friend bool operator==(const ListText& a, const ListText& b) {
    return a.present_ == b.present_ && *a == *b;
  }
  friend bool operator==(const ListText& a, const std::string& b) { return a.present_ && *a == b; }
  friend bool operator==(const ListText& a, const char* b) { return a.present_ && *a == b; }
  friend std::ostream& operator<<(std::ostream& out, const ListText& text) {
    return text.present_ ? out << '"' << *text << '"' : out << "null";
  }

 private:
  friend class UpdateFileMap;
  // A text whose bytes the caller keeps alive and unchanged for as long as this one is used.
  static ListText Borrowed(std::string_view text) {
    ListText borrowed;
    borrowed.Borrow(text);
    return borrowed;
  }
  // The same in place, for a text that is still missing as made (owning nothing).
  void Borrow(std::string_view text) {
    data_ = text.data();
    size_ = CheckedSize(text.size());
    present_ = true;
  }
  static std::uint32_t CheckedSize(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) TooLong();
    return static_cast<std::uint32_t>(size);
  }
  [[noreturn]] static void TooLong();
  void Own(std::string_view text);
  void Release() noexcept {
    if (owned_) delete[] data_;
    data_ = nullptr;
    size_ = 0;
    present_ = false;
    owned_ = false;
  }

  const char* data_ = nullptr;  // new[]-allocated when owned_, else borrowed (or nullptr)
  std::uint32_t size_ = 0;
  bool present_ = false;
  bool owned_ = false;
};

struct UpdateFileItem {
  // Relative to the bundle folder locally and to the version's base address remotely.
  ListText path;
  // The file check rule's MD5 text, normally 32 lower-case hexadecimal digits.
  ListText md5;
  std::int64_t size = 0;

  // bundle / path when path is present and a safe relative name that stays inside bundle.
  std::optional<std::filesystem::path> CheckedPath(const std::filesystem::path& bundle) const;
  // bundle / md5 when md5 begins with 32 lower-case hexadecimal digits and is a single safe
  // file name (no '/').
  std::optional<std::filesystem::path> CheckedMd5Path(const std::filesystem::path& bundle) const;

  // The file check rule: the listed md5 begins with the MD5 text of bytes. False without md5.
  bool Matches(std::string_view bytes) const;
  // The same for the file; false when it cannot be read.
  bool MatchesFile(const std::filesystem::path& file) const;

  bool operator==(const UpdateFileItem&) const = default;
};

// bundle / key when key (a file list's map key) is a safe relative name inside bundle.
std::optional<std::filesystem::path> CheckedKeyPath(const std::filesystem::path& bundle,
                                                    std::string_view key);

}  // namespace launcher
