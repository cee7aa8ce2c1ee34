#include "launcher/file_check_rule.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "launcher/file_read.h"
#include "platform/digest/md5_text.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LAUNCHER_X86 1
#endif

namespace launcher {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the transcoder stores UTF-8 sequences as little-endian words");

// Units per block handed to MD5: small enough that the UTF-8 block stays in the first-level
// cache between the transcoder writing it and MD5 reading it.
constexpr std::size_t kBlockUnits = 4096;
// Every unit gives at most 3 bytes (a pair gives 4 for 2 units); the word stores below write
// up to 4 bytes at a time and the vector ones up to 16.
constexpr std::size_t kBlockBytes = kBlockUnits * 3 + 16;

inline std::uint32_t Unit(const std::uint8_t* in, std::size_t i) {
  return static_cast<std::uint32_t>(in[2 * i]) | (static_cast<std::uint32_t>(in[2 * i + 1]) << 8);
}

// One code point below U+10000 that is not a surrogate.
inline char* PutBmp(char* out, std::uint32_t c) {
  const std::uint32_t w1 = c;
  const std::uint32_t w2 = (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
  const std::uint32_t w3 =
      (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
  const std::uint32_t w = c < 0x80 ? w1 : (c < 0x800 ? w2 : w3);
  std::memcpy(out, &w, 4);
  return out + 1 + (c >= 0x80) + (c >= 0x800);
}

inline char* PutSupplementary(char* out, std::uint32_t c) {
  const std::uint32_t w = (0xF0 | (c >> 18)) | ((0x80 | ((c >> 12) & 0x3F)) << 8) |
                          ((0x80 | ((c >> 6) & 0x3F)) << 16) | ((0x80 | (c & 0x3F)) << 24);
  std::memcpy(out, &w, 4);
  return out + 4;
}

// Units [pos, limit) one by one; a high surrogate at limit - 1 may take its partner at limit
// (below total). Returns the position reached.
std::size_t EncodeScalar(const std::uint8_t* in, std::size_t pos, std::size_t limit,
                         std::size_t total, char*& out) {
  char* o = out;
  while (pos < limit) {
    const std::uint32_t c = Unit(in, pos);
    if ((c & 0xF800) != 0xD800) {
      o = PutBmp(o, c);
      ++pos;
      continue;
    }
    if (c < 0xDC00 && pos + 1 < total) {
      const std::uint32_t next = Unit(in, pos + 1);
      if ((next & 0xFC00) == 0xDC00) {
        o = PutSupplementary(o, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
        pos += 2;
        continue;
      }
    }
    o = PutBmp(o, 0xFFFD);
    ++pos;
  }
  out = o;
  return pos;
}

using BlockEncoder = std::size_t (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t,
                                     char*&);

#if LAUNCHER_X86
// Four units of one to three bytes each: for every combination of their lengths, the shuffle
// that picks their bytes, in order, out of a register holding lead bytes 0-3, middle bytes 4-7
// and last bytes 8-11, and the bytes written. Indexed by the "below U+0080" bits of the four
// units and, four bits up, their "below U+0800" bits.
struct GroupShuffle {
  alignas(16) std::uint8_t pick[16];
  std::uint8_t length;
};

struct GroupTable {
  GroupShuffle entries[256];
};

constexpr GroupTable MakeGroupTable() {
  GroupTable table{};
  for (unsigned index = 0; index < 256; ++index) {
    GroupShuffle& entry = table.entries[index];
    for (std::uint8_t& b : entry.pick) b = 0x80;
    std::uint8_t n = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const bool ascii = (index >> k) & 1;
      const bool twoBytes = (index >> (4 + k)) & 1;
      if (!ascii && !twoBytes) entry.pick[n++] = static_cast<std::uint8_t>(k);
      if (!ascii) entry.pick[n++] = static_cast<std::uint8_t>(4 + k);
      entry.pick[n++] = static_cast<std::uint8_t>(8 + k);
    }
    entry.length = n;
  }
  return table;
}

constexpr GroupTable kGroupTable = MakeGroupTable();

// Writes the bytes of one group of four units; returns the end of what it wrote.
// Both vector forms use it (an AVX2 function may inline an SSE4.1 one).
__attribute__((target("sse4.1"))) inline char* PutGroup(char* o, __m128i group, unsigned index) {
  const GroupShuffle& shuffle = kGroupTable.entries[index];
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(o),
      _mm_shuffle_epi8(group, _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.pick))));
  return o + shuffle.length;
}

// Eight units per step without a branch on their kind: lone surrogates become U+FFFD in the
// register, every unit gets its lead, middle and last byte computed for all three lengths, and
// a table shuffle per four units keeps the bytes its length needs. Only a surrogate pair
// (rare in any file) sends a step unit by unit.
__attribute__((target("sse4.1"))) std::size_t EncodeSse41(const std::uint8_t* in, std::size_t pos,
                                                          std::size_t limit, std::size_t total,
                                                          char*& out) {
  const __m128i kTop5 = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i kTop6 = _mm_set1_epi16(static_cast<short>(0xFC00));
  const __m128i kAsciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i kSurrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i kLowSurrogate = _mm_set1_epi16(static_cast<short>(0xDC00));
  const __m128i kReplacement = _mm_set1_epi16(static_cast<short>(0xFFFD));
  const __m128i kZero = _mm_setzero_si128();
  const __m128i kLow6 = _mm_set1_epi16(0x3F);
  const __m128i kLead3 = _mm_set1_epi16(0xE0);
  const __m128i kLead2 = _mm_set1_epi16(0xC0);
  const __m128i kCont = _mm_set1_epi16(0x80);
  char* o = out;
  while (pos + 8 <= limit && pos + 9 <= total) {
    __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * pos));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * pos + 2));
    const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(u, kTop6), kSurrogate);
    const __m128i nextLow = _mm_cmpeq_epi16(_mm_and_si128(next, kTop6), kLowSurrogate);
    if (_mm_movemask_epi8(_mm_and_si128(high, nextLow)) != 0) {
      // At most this step unit by unit; a pair may reach one unit beyond it.
      pos = EncodeScalar(in, pos, pos + 8, total, o);
      continue;
    }
    const __m128i top = _mm_and_si128(u, kTop5);
    u = _mm_blendv_epi8(u, kReplacement, _mm_cmpeq_epi16(top, kSurrogate));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(u, kAsciiBits), kZero);
    const __m128i twoBytes = _mm_cmpeq_epi16(_mm_and_si128(u, kTop5), kZero);

    const __m128i shifted6 = _mm_srli_epi16(u, 6);
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(u, 12), kLead3);
    const __m128i middle = _mm_blendv_epi8(_mm_or_si128(_mm_and_si128(shifted6, kLow6), kCont),
                                           _mm_or_si128(shifted6, kLead2), twoBytes);
    const __m128i last = _mm_blendv_epi8(_mm_or_si128(_mm_and_si128(u, kLow6), kCont), u, ascii);

    // Bytes: [lead 0-7 | middle 0-7] and [last 0-7 | last 0-7], regrouped per four units as
    // [lead | middle | last | -].
    const __m128i leadMiddle = _mm_shuffle_epi32(_mm_packus_epi16(lead, middle), 0xD8);
    const __m128i lasts = _mm_packus_epi16(last, last);
    const __m128i group0 = _mm_unpacklo_epi64(leadMiddle, lasts);
    const __m128i group1 = _mm_unpackhi_epi64(leadMiddle, _mm_shuffle_epi32(lasts, 0x55));

    const unsigned kinds =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, twoBytes)));
    o = PutGroup(o, group0, (kinds & 0x0F) | ((kinds >> 4) & 0xF0));
    o = PutGroup(o, group1, ((kinds >> 4) & 0x0F) | ((kinds >> 8) & 0xF0));
    pos += 8;
  }
  out = o;
  return EncodeScalar(in, pos, limit, total, out);
}

// The same on sixteen units per step: each 128-bit half of the registers is one step of the
// four-lane form above.
__attribute__((target("avx2"))) std::size_t EncodeAvx2(const std::uint8_t* in, std::size_t pos,
                                                       std::size_t limit, std::size_t total,
                                                       char*& out) {
  const __m256i kTop5 = _mm256_set1_epi16(static_cast<short>(0xF800));
  const __m256i kTop6 = _mm256_set1_epi16(static_cast<short>(0xFC00));
  const __m256i kAsciiBits = _mm256_set1_epi16(static_cast<short>(0xFF80));
  const __m256i kSurrogate = _mm256_set1_epi16(static_cast<short>(0xD800));
  const __m256i kLowSurrogate = _mm256_set1_epi16(static_cast<short>(0xDC00));
  const __m256i kReplacement = _mm256_set1_epi16(static_cast<short>(0xFFFD));
  const __m256i kZero = _mm256_setzero_si256();
  const __m256i kLow6 = _mm256_set1_epi16(0x3F);
  const __m256i kLead3 = _mm256_set1_epi16(0xE0);
  const __m256i kLead2 = _mm256_set1_epi16(0xC0);
  const __m256i kCont = _mm256_set1_epi16(0x80);
  char* o = out;
  while (pos + 16 <= limit && pos + 17 <= total) {
    __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * pos));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * pos + 2));
    const __m256i high = _mm256_cmpeq_epi16(_mm256_and_si256(u, kTop6), kSurrogate);
    const __m256i nextLow = _mm256_cmpeq_epi16(_mm256_and_si256(next, kTop6), kLowSurrogate);
    if (_mm256_movemask_epi8(_mm256_and_si256(high, nextLow)) != 0) {
      pos = EncodeScalar(in, pos, pos + 16, total, o);
      continue;
    }
    const __m256i top = _mm256_and_si256(u, kTop5);
    u = _mm256_blendv_epi8(u, kReplacement, _mm256_cmpeq_epi16(top, kSurrogate));
    const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(u, kAsciiBits), kZero);
    const __m256i twoBytes = _mm256_cmpeq_epi16(_mm256_and_si256(u, kTop5), kZero);

    const __m256i shifted6 = _mm256_srli_epi16(u, 6);
    const __m256i lead = _mm256_or_si256(_mm256_srli_epi16(u, 12), kLead3);
    const __m256i middle =
        _mm256_blendv_epi8(_mm256_or_si256(_mm256_and_si256(shifted6, kLow6), kCont),
                           _mm256_or_si256(shifted6, kLead2), twoBytes);
    const __m256i last =
        _mm256_blendv_epi8(_mm256_or_si256(_mm256_and_si256(u, kLow6), kCont), u, ascii);

    const __m256i leadMiddle = _mm256_shuffle_epi32(_mm256_packus_epi16(lead, middle), 0xD8);
    const __m256i lasts = _mm256_packus_epi16(last, last);
    const __m256i groupsLow = _mm256_unpacklo_epi64(leadMiddle, lasts);
    const __m256i groupsHigh = _mm256_unpackhi_epi64(leadMiddle, _mm256_shuffle_epi32(lasts, 0x55));

    const unsigned kinds =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(ascii, twoBytes)));
    o = PutGroup(o, _mm256_castsi256_si128(groupsLow), (kinds & 0x0F) | ((kinds >> 4) & 0xF0));
    o = PutGroup(o, _mm256_castsi256_si128(groupsHigh),
                 ((kinds >> 4) & 0x0F) | ((kinds >> 8) & 0xF0));
    o = PutGroup(o, _mm256_extracti128_si256(groupsLow, 1),
                 ((kinds >> 16) & 0x0F) | ((kinds >> 20) & 0xF0));
    o = PutGroup(o, _mm256_extracti128_si256(groupsHigh, 1),
                 ((kinds >> 20) & 0x0F) | ((kinds >> 24) & 0xF0));
    pos += 16;
  }
  out = o;
  return EncodeSse41(in, pos, limit, total, out);
}
#endif

BlockEncoder ChooseEncoder() {
#if LAUNCHER_X86
  if (__builtin_cpu_supports("avx2")) return EncodeAvx2;
  if (__builtin_cpu_supports("sse4.1")) return EncodeSse41;
#endif
  return EncodeScalar;
}

const BlockEncoder kEncode = ChooseEncoder();

// Calls sink(bytes, size) with the UTF-8 text of the input, block by block.
template <class Sink>
void Transcode(const std::uint8_t* in, std::size_t size, Sink&& sink) {
  const std::size_t total = size / 2;
  alignas(64) char block[kBlockBytes];
  std::size_t pos = 0;
  while (pos < total) {
    const std::size_t limit = total - pos > kBlockUnits ? pos + kBlockUnits : total;
    char* out = block;
    pos = kEncode(in, pos, limit, total, out);
    sink(block, static_cast<std::size_t>(out - block));
  }
  if (size % 2 != 0) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    sink(kReplacement, 3);
  }
}

}  // namespace

void FileCheckDigest::Feed(const std::uint8_t* bytes, std::size_t size) {
  std::size_t whole = size & ~std::size_t{1};
  if (whole >= 2 && (bytes[whole - 1] & 0xFC) == 0xD8) whole -= 2;
  Transcode(bytes, whole, [&](const char* text, std::size_t n) { md5_.Update(text, n); });
  carried_ = size - whole;
  std::memcpy(carry_, bytes + whole, carried_);
}

void FileCheckDigest::Update(const std::uint8_t* bytes, std::size_t size) {
  // What was kept back is completed with the first bytes of this piece (a few at a time, as a
  // kept-back unit may be kept back again), then the rest goes straight in.
  while (carried_ > 0 && size > 0) {
    std::uint8_t joined[sizeof carry_ + 4];
    const std::size_t take = size < 4 ? size : 4;
    std::memcpy(joined, carry_, carried_);
    std::memcpy(joined + carried_, bytes, take);
    Feed(joined, carried_ + take);
    bytes += take;
    size -= take;
  }
  if (size > 0) Feed(bytes, size);
}

std::string FileCheckDigest::Final() {
  // The end: a kept-back surrogate has no pair and an odd byte no partner.
  Transcode(carry_, carried_, [&](const char* text, std::size_t n) { md5_.Update(text, n); });
  carried_ = 0;
  return md5_.Final();
}

constexpr std::size_t kFileBlock = std::size_t{1} << 20;

std::optional<std::string> FileCheckMd5OfFile(std::string_view what,
                                              const std::filesystem::path& file) {
  // The stream keeps no reason of its own: errno is the one its failed system call left.
  const auto reason = [] { return errno != 0 ? std::strerror(errno) : "the stream failed"; };
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LogFileReadFailure(what, "open", file, reason());
    return std::nullopt;
  }
  // A block as large as the file, up to a megabyte: most resource files are small, and a block
  // that is never filled would only cost its allocation.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  const std::size_t blockSize =
      error ? kFileBlock
            : static_cast<std::size_t>(std::clamp<std::uintmax_t>(size + 1, 4096, kFileBlock));
  const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
  FileCheckDigest digest;
  while (in) {
    in.read(block.get(), static_cast<std::streamsize>(blockSize));
    digest.Update(reinterpret_cast<const std::uint8_t*>(block.get()),
                  static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    LogFileReadFailure(what, "read", file, reason());
    return std::nullopt;
  }
  return digest.Final();
}

std::string FileCheckMd5(const std::uint8_t* utf16leBytes, std::size_t size) {
  FileCheckDigest digest;
  digest.Update(utf16leBytes, size);
  return digest.Final();
}

std::string FileCheckMd5(std::string_view utf16leBytes) {
  return FileCheckMd5(reinterpret_cast<const std::uint8_t*>(utf16leBytes.data()),
                      utf16leBytes.size());
}

bool FileCheckMatches(std::string_view utf16leBytes, std::string_view listedMd5) {
  return listedMd5.starts_with(FileCheckMd5(utf16leBytes));
}

std::string Utf16LeToUtf8(std::string_view utf16leBytes) {
  std::string text;
  text.reserve(utf16leBytes.size() / 2 * 3 + 3);
  Transcode(reinterpret_cast<const std::uint8_t*>(utf16leBytes.data()), utf16leBytes.size(),
            [&](const char* bytes, std::size_t n) { text.append(bytes, n); });
  return text;
}

}  // namespace launcher
