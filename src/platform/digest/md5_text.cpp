/*
 * Wraps one OpenSSL digest context: the constructor readies it, Update feeds it and Final turns
 * the result into hexadecimal text. Final then readies the context again, so one object can serve
 * several digests in turn. OpenSSL failures surface as exceptions.
 */
#include "platform/digest/md5_text.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace platform::digest {

namespace {

// Fetched once: an implicit fetch on every init costs more than hashing a small file.
const EVP_MD* Md5Algorithm() {
  // A failed fetch is remembered too, so later calls throw without trying again.
  static const EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (md == nullptr) throw std::runtime_error("MD5 is not available from OpenSSL");
  return md;
}

void Init(EVP_MD_CTX* ctx) {
  if (EVP_DigestInit_ex(ctx, Md5Algorithm(), nullptr) != 1) {
    throw std::runtime_error("MD5 init failed");
  }
}

}  // namespace

Md5Text::Md5Text() : ctx_(EVP_MD_CTX_new()) {
  if (ctx_ == nullptr) throw std::bad_alloc();
  Init(ctx_);
}

Md5Text::~Md5Text() { EVP_MD_CTX_free(ctx_); }

void Md5Text::Update(const void* data, std::size_t size) {
  // An empty view may carry a null pointer, which therefore never reaches OpenSSL.
  if (size == 0) return;
  if (EVP_DigestUpdate(ctx_, data, size) != 1) throw std::runtime_error("MD5 update failed");
}

std::string Md5Text::Final() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx_, digest, &length) != 1) {
    throw std::runtime_error("MD5 final failed");
  }
  Init(ctx_);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(std::size_t{length} * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first: byte 0xA7 becomes "a7".
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string Md5Text::Of(std::string_view bytes) {
  Md5Text md5;
  md5.Update(bytes.data(), bytes.size());
  return md5.Final();
}

}  // namespace platform::digest
