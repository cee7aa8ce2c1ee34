#pragma once
// Secrets in logged bridge texts. Requests for the safe-password check and account
// callbacks carry a password or an account credential, and stream-publish addresses often
// carry a stream key; every bridge text that goes to the log shows those members masked,
// wherever they stand in the tree. What is sent to the host is never changed.

#include <array>
#include <string>
#include <string_view>

#include "platform/json/value.h"

namespace bridge {

inline constexpr std::array<std::string_view, 3> kSecretMembers = {"password", "authId",
                                                                   "streamUrl"};
inline constexpr std::string_view kSecretMask = "******";

// The one masking function: every line that can carry outside text (traffic lines, error
// lines, exception texts, the debugging channel's lines) goes through it.
//
// text as it came, with the value of every secret member masked: a string, number or word,
// or a whole object or list, becomes "******" (with its quotes). Works on any text, JSON or
// not (the texts that reach the log unread are the ones that did not read): a member is a
// string token that the bridge's reader reads as a secret member's name (escapes included),
// followed by ':'. A string token that is no member's name is read as text and masked the
// same way inside (JSON held as text, at any depth), and then written back as a JSON text.
// Text that cannot hold a secret comes back unchanged without a scan.
std::string MaskSecretsInText(std::string_view text);

// The same for a value already read: v is written, masked as above and read back. Returns
// true when anything was masked (v is unchanged otherwise).
bool MaskSecrets(platform::json::Value& v);

// True when a secret member's name is spelt out in the text. A name written with an escape
// is not seen here, so this alone does not tell that a text is free of secrets: a line
// goes through MaskSecretsInText, which looks at escapes too.
bool MayHoldSecret(std::string_view text);

}  // namespace bridge
