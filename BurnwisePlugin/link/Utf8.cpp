#include "link/Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at p (at most left bytes), 0 if none.
// The ranges of the second byte are those that exclude overlong forms,
// surrogates and code points above U+10FFFF.
std::size_t SequenceLength(const unsigned char* p, std::size_t left) {
  const unsigned char c = p[0];
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!Continuation(p[i])) return 0;
  }
  return length;
}

// Whether any byte of word is below 0x20 (each byte below 0x80).
bool HasControlByte(std::uint64_t word) {
  return ((word - 0x2020202020202020ULL) & ~word & 0x8080808080808080ULL) != 0;
}

bool XmlControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Offset of the first character of text[0, size) that step refuses, or
// size. step(p, left) gives the length of the character at p (left bytes
// remain), 0 to refuse it; eight bytes at a time are passed over while
// plain(word) holds for them, as it does for most uploads.
template <typename Plain, typename Step>
std::size_t FirstRefused(const char* text, std::size_t size, Plain plain, Step step) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < size) {
    if (size - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      if (plain(word)) {
        i += 8;
        continue;
      }
    }
    const std::size_t length = step(p + i, size - i);
    if (length == 0) return i;
    i += length;
  }
  return size;
}

bool AllAscii(std::uint64_t word) { return (word & 0x8080808080808080ULL) == 0; }

}  // namespace

std::size_t FindInvalidUtf8(const char* text, std::size_t size) {
  return FirstRefused(text, size, AllAscii, [](const unsigned char* p, std::size_t left) {
    return p[0] < 0x80 ? 1 : SequenceLength(p, left);
  });
}

std::size_t FindNonXmlCharacter(const char* text, std::size_t size) {
  const auto plain = [](std::uint64_t word) { return AllAscii(word) && !HasControlByte(word); };
  return FirstRefused(text, size, plain, [](const unsigned char* p, std::size_t left) {
    if (XmlControl(p[0])) return std::size_t{0};
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF; in UTF-8 text EF only
    // ever begins a character.
    if (p[0] == 0xEF && left >= 3 && p[1] == 0xBF && p[2] >= 0xBE) return std::size_t{0};
    return std::size_t{1};
  });
}
