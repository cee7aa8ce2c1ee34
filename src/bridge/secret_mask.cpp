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

}  // namespace

bool MaskSecrets(platform::json::Value& v) {
  bool masked = false;
  if (auto* map = v.IfMap()) {
    for (auto& [key, member] : *map) {
      if (IsSecret(key)) {
        member = platform::json::Value(kSecretMask);
        masked = true;
      } else {
        masked = MaskSecrets(member) || masked;
      }
    }
  } else if (v.IsList()) {
    for (auto& element : v.AsList()) masked = MaskSecrets(element) || masked;
  } else if (const std::string* text = v.IfText(); text != nullptr && MayHoldSecret(*text)) {
    // A member holding JSON text of its own (the user information's "result") is masked
    // inside and logged as the masked text.
    std::optional<platform::json::Value> inner = TryDecodeJson(*text);
    if (inner && (inner->IsMap() || inner->IsList()) && MaskSecrets(*inner)) {
      v = platform::json::Value(EncodeJson(*inner));
      masked = true;
    }
  }
  return masked;
}

std::string MaskSecretsInText(std::string_view text) {
  // Without a backslash, a member's name is spelt out in the text as it reads.
  if (text.find('\\') == std::string_view::npos && !MayHoldSecret(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  std::size_t i = 0;
  while ((i = text.find('"', i)) != std::string_view::npos) {
    const std::size_t keyEnd = StringEnd(text, i);
    const platform::json::Value key = DecodeJson(text.substr(i, keyEnd - i));
    const std::size_t colon = SkipSpace(text, keyEnd);
    if (key.IsText() && IsSecret(key.AsText()) && colon < text.size() && text[colon] == ':') {
      const std::size_t value = SkipSpace(text, colon + 1);
      out.append(text.substr(copied, value - copied));
      out += '"';
      out += kSecretMask;
      out += '"';
      copied = ValueEnd(text, value);
      i = copied;
    } else {
      i = keyEnd;
    }
  }
  out.append(text.substr(copied));
  return out;
}

bool MayHoldSecret(std::string_view text) {
  return std::any_of(kSecretMembers.begin(), kSecretMembers.end(), [&](std::string_view key) {
    return text.find(key) != std::string_view::npos;
  });
}

}  // namespace bridge
