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

bool MayHoldSecret(std::string_view text) {
  return std::any_of(kSecretMembers.begin(), kSecretMembers.end(), [&](std::string_view key) {
    return text.find(key) != std::string_view::npos;
  });
}

}  // namespace bridge
