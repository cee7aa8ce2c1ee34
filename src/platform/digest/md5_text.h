#pragma once
// Md5Text: an MD5 digest (RFC 1321, through OpenSSL's EVP) written as 32 lower-case
// hexadecimal digits, fed in pieces.
//
//   Md5Text md5;
//   md5.Update(bytes.data(), bytes.size());
//   std::string text = md5.Final();    // "d41d8cd98f00b204e9800998ecf8427e" for no bytes

#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace platform::digest {

class Md5Text {
 public:
  Md5Text();
  ~Md5Text();
  Md5Text(const Md5Text&) = delete;
  Md5Text& operator=(const Md5Text&) = delete;

  void Update(const void* data, std::size_t size);
  // The digest of everything fed so far; the object starts over afterwards.
  std::string Final();

  // The digest of one piece of bytes.
  static std::string Of(std::string_view bytes);

 private:
  evp_md_ctx_st* ctx_;
};

}  // namespace platform::digest
