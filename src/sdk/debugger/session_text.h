#pragma once
// SessionText: the session of a debugging-channel packet, held inside the packet when short.
//
// Sessions are GUID texts of 36 characters. In a std::string each one would cost a heap block
// per frame read, a large part of the reassembler's cost when reads are small; up to kInline
// bytes are kept in the object itself instead. A longer session (a peer may send any length)
// goes to the heap as before. The text reads as a std::string_view and converts to std::string
// wherever one is needed, so callers treat it as they would a string.
//
//   SessionText s = "s1";
//   std::string_view view = s;   // "s1", no copy
//   std::string copy = s;        // "s1"
//   bool same = s == "s1";       // true
//   std::string line = "session:" + s;

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace sdk::debugger {

class SessionText {
 public:
  // A GUID's 36 characters and a little more.
  static constexpr std::size_t kInline = 39;

  SessionText() = default;
  SessionText(const char* data, std::size_t size) {
    if (size <= kInline) {
      if (size != 0) std::memcpy(inline_, data, size);
      size_ = static_cast<std::uint8_t>(size);
    } else {
      heap_.assign(data, size);
    }
  }
  SessionText(std::string_view text) : SessionText(text.data(), text.size()) {}
  SessionText(const std::string& text) : SessionText(text.data(), text.size()) {}
  SessionText(const char* text) : SessionText(std::string_view(text)) {}

  const char* data() const { return heap_.empty() ? inline_ : heap_.data(); }
  std::size_t size() const { return heap_.empty() ? size_ : heap_.size(); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {data(), size()}; }
  std::string str() const { return std::string(view()); }

  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  friend bool operator==(const SessionText& a, const SessionText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const SessionText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SessionText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const SessionText& a, const char* b) {
    return a.view() == std::string_view(b);
  }
  friend std::string operator+(std::string_view a, const SessionText& b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b.view());
    return out;
  }
  friend std::ostream& operator<<(std::ostream& out, const SessionText& text) {
    return out << text.view();
  }

 private:
  // Read only while heap_ is empty: a text longer than kInline is never held inline, so a
  // non-empty heap_ is the text.
  char inline_[kInline] = {};
  std::uint8_t size_ = 0;
  std::string heap_;
};

}  // namespace sdk::debugger
