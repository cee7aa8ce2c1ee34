#include "bridge/secret_mask.h"

#include <algorithm>
#include <optional>
#include <string>

#include "bridge/json_codec.h"

namespace bridge {

namespace {

bool IsSecret(std::string_view key) {
  return std::find(kSecretMembers.begin(), kSecretMembers.end(), key) != kSecretMembers.end();
}

// The end of the string token that starts at the quote at `at`: past its closing quote, or
// the end of the text.
std::size_t StringEnd(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

// The end of the value that starts at `at`: a string, an object or list (to its balanced
// closer, or the end of the text), or a number or word (to the next break).
std::size_t ValueEnd(std::string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  const char first = text[at];
  if (first == '"') return StringEnd(text, at);
  if (first == '{' || first == '[') {
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        i = StringEnd(text, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return text.size();
  }
  std::size_t i = at;
  while (i < text.size() &&
         std::string_view(",:{}[]\" \t\n\r").find(text[i]) == std::string_view::npos) {
    ++i;
  }
  return i;
}

// The position after the white space that starts at `at`.
std::size_t SkipSpace(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  const std::string_view trimmed = TrimJsonWhiteSpace(rest);
  if (trimmed.empty()) return text.size();
  return at + static_cast<std::size_t>(trimmed.data() - rest.data());
}

// The text with every secret member masked, or nullopt when nothing in it was a secret.
std::optional<std::string> Masked(std::string_view text) {
  // Without a backslash, a member's name is spelt out in the text as it reads, and so is
  // every name inside a text it holds.
  if (text.find('\\') == std::string_view::npos && !MayHoldSecret(text)) return std::nullopt;
  std::string out;
  std::size_t copied = 0;
  std::size_t i = 0;
  bool masked = false;
  const auto copyTo = [&](std::size_t to) {
    if (!masked) out.reserve(text.size());
    masked = true;
    out.append(text.substr(copied, to - copied));
  };
  while ((i = text.find('"', i)) != std::string_view::npos) {
    const std::size_t tokenEnd = StringEnd(text, i);
    const platform::json::Value token = DecodeJson(text.substr(i, tokenEnd - i));
    const std::string* content = token.IfText();
    const std::size_t colon = SkipSpace(text, tokenEnd);
    const bool isName = colon < text.size() && text[colon] == ':';
    if (content != nullptr && isName && IsSecret(*content)) {
      const std::size_t value = SkipSpace(text, colon + 1);
      copyTo(value);
      out += '"';
      out += kSecretMask;
      out += '"';
      copied = ValueEnd(text, value);
      i = copied;
      continue;
    }
    if (content != nullptr && !isName) {
      // A text may hold JSON of its own (a callback's "data", the user information's
      // "result"), with secrets inside: masked there, and written back as a text.
      if (std::optional<std::string> inner = Masked(*content)) {
        copyTo(i);
        EncodeJson(platform::json::Value(std::move(*inner)), out);
        copied = tokenEnd;
      }
    }
    i = tokenEnd;
  }
  if (!masked) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string MaskSecretsInText(std::string_view text) {
  std::optional<std::string> masked = Masked(text);
  return masked ? std::move(*masked) : std::string(text);
}

bool MaskSecrets(platform::json::Value& v) {
  std::optional<std::string> masked = Masked(EncodeJson(v));
  if (!masked) return false;
  v = DecodeJson(*masked);
  return true;
}

bool MayHoldSecret(std::string_view text) {
  return std::any_of(kSecretMembers.begin(), kSecretMembers.end(), [&](std::string_view key) {
    return text.find(key) != std::string_view::npos;
  });
}

}  // namespace bridge
