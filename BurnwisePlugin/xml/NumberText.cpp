#include "xml/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// A 1,000-body tree answer carries some 7,000 numbers, and the library's
// exact conversion takes about 110 ns for each: more than half of the
// answer's time. The fast path below scales the double by a power of ten
// held to 128 bits, which settles the 17 digits of nearly every value by
// itself; where the truncated power leaves the rounding in doubt (a value
// close to half a unit of the last digit), the exact conversion decides.

namespace {

// The powers 10^k the formatter can need: k = 16 - E for decimal
// exponents E of every finite double (-324 to 308), one more each side
// for an exponent estimate that is one off.
constexpr int kMinPower = -293;
constexpr int kMaxPower = 341;

// 10^k ~ (hi:lo) * 2^exp2 with the top bit of hi set; exact says that no
// bits were cut off.
struct Power {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  int exp2 = 0;
  bool exact = false;
};

// An unsigned big integer, 32-bit words from the least significant; just
// enough to make the table once.
using Big = std::vector<std::uint32_t>;

int BitLength(const Big& x) {
  for (std::size_t i = x.size(); i-- > 0;) {
    if (x[i] != 0) return static_cast<int>(32 * i) + std::bit_width(x[i]);
  }
  return 0;
}

bool Bit(const Big& x, int at) {
  if (at < 0 || at >= static_cast<int>(32 * x.size())) return false;
  return ((x[static_cast<std::size_t>(at / 32)] >> (at % 32)) & 1U) != 0;
}

// Bits [from, from + 64) of x; bits below 0 count as zero.
std::uint64_t Bits64(const Big& x, int from) {
  std::uint64_t v = 0;
  for (int b = 63; b >= 0; --b) v = (v << 1) | (Bit(x, from + b) ? 1U : 0U);
  return v;
}

bool LowBitsZero(const Big& x, int count) {
  for (int b = 0; b < count; ++b) {
    if (Bit(x, b)) return false;
  }
  return true;
}

void MultiplyBy10(Big& x) {
  std::uint64_t carry = 0;
  for (std::uint32_t& w : x) {
    const std::uint64_t p = std::uint64_t{w} * 10 + carry;
    w = static_cast<std::uint32_t>(p);
    carry = p >> 32;
  }
  if (carry != 0) x.push_back(static_cast<std::uint32_t>(carry));
}

void DivideBy10(Big& x) {
  std::uint64_t rest = 0;
  for (std::size_t i = x.size(); i-- > 0;) {
    const std::uint64_t cur = (rest << 32) | x[i];
    x[i] = static_cast<std::uint32_t>(cur / 10);
    rest = cur % 10;
  }
}

// The top 128 bits of x, which stands for x * 2^scale.
Power Top128(const Big& x, int scale) {
  const int length = BitLength(x);
  Power p;
  p.hi = Bits64(x, length - 64);
  p.lo = Bits64(x, length - 128);
  p.exp2 = length - 128 + scale;
  p.exact = length <= 128 || LowBitsZero(x, length - 128);
  return p;
}

class PowerTable {
 public:
  PowerTable() {
    Big x{1};
    for (int k = 0; k <= kMaxPower; ++k) {
      At(k) = Top128(x, 0);
      MultiplyBy10(x);
    }
    // floor(floor(2^N / 10^j) / 2^t) is floor(2^N / (10^j * 2^t)): dividing
    // one large power of two step by step truncates only once. N leaves
    // far more than 128 bits at the smallest power.
    constexpr int kN = 1400;
    Big y(kN / 32 + 1, 0);
    y.back() = 1U << (kN % 32);
    for (int j = 1; j <= -kMinPower; ++j) {
      DivideBy10(y);
      At(-j) = Top128(y, -kN);
      At(-j).exact = false;  // no negative power of ten is a binary fraction
    }
  }
  const Power& operator[](int k) const { return powers_[static_cast<std::size_t>(k - kMinPower)]; }

 private:
  Power& At(int k) { return powers_[static_cast<std::size_t>(k - kMinPower)]; }
  Power powers_[kMaxPower - kMinPower + 1];
};

const PowerTable& Powers() {
  static const PowerTable table;
  return table;
}

// hi:lo = a * b.
void Multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide p = static_cast<Wide>(a) * b;
  hi = static_cast<std::uint64_t>(p >> 64);
  lo = static_cast<std::uint64_t>(p);
#else
  // 32-bit targets have no 128-bit integer.
  const std::uint64_t a0 = a & 0xFFFFFFFFU, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFU, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFU) + (p10 & 0xFFFFFFFFU);
  lo = (mid << 32) | (p00 & 0xFFFFFFFFU);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

constexpr std::uint64_t kTen16 = 10000000000000000ULL;
constexpr std::uint64_t kTen17 = 100000000000000000ULL;
constexpr std::uint32_t kTen8 = 100000000U;

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight digits of v (< 10^8), leading zeros included: four pairs from two
// independent halves.
void EightDigits(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(out, kPairs + 2 * (high / 100), 2);
  std::memcpy(out + 2, kPairs + 2 * (high % 100), 2);
  std::memcpy(out + 4, kPairs + 2 * (low / 100), 2);
  std::memcpy(out + 6, kPairs + 2 * (low % 100), 2);
}

// "d.dddddddddddddddde+XXX" of digits (17 of them) and exponent.
int WriteScientific(bool negative, std::uint64_t digits, int exponent, char* buf) {
  char* p = buf;
  if (negative) *p++ = '-';
  const std::uint64_t rest = digits % kTen16;
  *p++ = static_cast<char>('0' + digits / kTen16);
  *p++ = '.';
  EightDigits(static_cast<std::uint32_t>(rest / kTen8), p);
  EightDigits(static_cast<std::uint32_t>(rest % kTen8), p + 8);
  p += 16;
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  const unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  *p++ = static_cast<char>('0' + e / 100);
  std::memcpy(p, kPairs + 2 * (e % 100), 2);
  p += 2;
  *p = '\0';
  return static_cast<int>(p - buf);
}

// The 17 digits of m * 2^e2 > 0 rounded to nearest, ties to even, and the
// decimal exponent; false where the truncated power leaves the rounding in
// doubt.
bool SeventeenDigits(std::uint64_t m, int e2, std::uint64_t& digits, int& exponent) {
  const int top = e2 + std::bit_width(m) - 1;  // the value is in [2^top, 2^(top+1))
  // About top * log10(2): the decimal exponent or one less, so that the
  // scaled value has 17 or 18 digits; one more only where the constant's
  // rounding shows for large negative exponents, and then it is tried again.
  int e10 = (top * 78913) >> 18;
  for (int attempt = 0; attempt < 2; ++attempt, --e10) {
    const int k = 16 - e10;
    if (k < kMinPower || k > kMaxPower) return false;
    const Power& power = Powers()[k];
    // P = w2:w1:w0 = m * (hi:lo); the value times 10^k is P * 2^-s.
    std::uint64_t a1 = 0, a0 = 0, b1 = 0, b0 = 0;
    Multiply64(m, power.lo, a1, a0);
    Multiply64(m, power.hi, b1, b0);
    const std::uint64_t w0 = a0;
    const std::uint64_t w1 = a1 + b0;
    const std::uint64_t w2 = b1 + (w1 < a1 ? 1U : 0U);
    const int s = -(e2 + power.exp2);
    if (s <= 64 || s > 128) return false;
    const int up = s - 64;  // bits of the fraction in w1
    std::uint64_t integer = 0, fractionHi = 0;
    if (up == 64) {
      integer = w2;
      fractionHi = w1;
    } else {
      if ((w2 >> up) != 0) return false;
      integer = (w2 << (64 - up)) | (w1 >> up);
      fractionHi = w1 & ((std::uint64_t{1} << up) - 1);
    }
    if (integer < kTen16) continue;
    if (integer >= 10 * kTen17) return false;
    // The power was cut short by less than one unit, so where it is not
    // exact the exact P lies in (P, P + m): the fraction F = fractionHi:w0
    // (of 2^s) may be a little larger, up to F + m, which may carry.
    const std::uint64_t endLo = w0 + m;
    const std::uint64_t endHi = fractionHi + (endLo < w0 ? 1U : 0U);
    const bool mayCarry = !power.exact && (up == 64 ? endHi < fractionHi : (endHi >> up) != 0);
    bool roundUp = false;
    if (integer >= kTen17) {
      // One digit too many: it and the fraction are what is rounded off.
      const unsigned last = static_cast<unsigned>(integer % 10);
      const bool fractionZero = fractionHi == 0 && w0 == 0;
      digits = integer / 10;
      exponent = e10 + 1;
      if (power.exact) {
        roundUp = last > 5 || (last == 5 && (!fractionZero || (digits & 1U) != 0));
      } else if (last == 4 && mayCarry) {
        return false;
      } else {
        roundUp = last >= 5;  // at 5 the exact rest is above half
      }
    } else {
      digits = integer;
      exponent = e10;
      const std::uint64_t halfHi = std::uint64_t{1} << (up - 1);  // half is 2^(s-1)
      if (power.exact) {
        roundUp = fractionHi > halfHi || (fractionHi == halfHi && (w0 > 0 || (digits & 1U) != 0));
      } else if (fractionHi >= halfHi) {
        roundUp = true;  // above half, as the exact P is above P
      } else if (endHi > halfHi || (endHi == halfHi && endLo > 0)) {
        return false;  // F < half < F + m
      }
    }
    digits += roundUp ? 1U : 0U;
    if (digits == kTen17) {
      digits = kTen16;
      ++exponent;
    }
    return true;
  }
  return false;
}

}  // namespace

int FormatNumberExact(double value, char* buf, std::size_t size) {
  if (std::isnan(value)) return std::snprintf(buf, size, "NaN");
  if (std::isinf(value)) return std::snprintf(buf, size, value < 0 ? "-INF" : "INF");
  // The digits of "%.16e" (both round correctly), several times faster than
  // the C library; the exponent gets at least three digits, which the C
  // library does not give everywhere.
  char raw[kNumberTextSize + 8];
  const auto [end, ec] =
      std::to_chars(raw, raw + sizeof raw, value, std::chars_format::scientific, 16);
  const char* e = std::find(raw, end, 'e');
  if (ec != std::errc() || end - e < 3) return std::snprintf(buf, size, "%.16e", value);
  const char* digits = e + 2;  // after the exponent's sign
  const std::size_t mantissa = static_cast<std::size_t>(digits - raw);
  const std::size_t width = static_cast<std::size_t>(end - digits);
  const std::size_t pad = width < 3 ? 3 - width : 0;
  const std::size_t length = mantissa + pad + width;
  if (length + 1 > size) return std::snprintf(buf, size, "%.16e", value);
  std::memcpy(buf, raw, mantissa);
  std::memset(buf + mantissa, '0', pad);
  std::memcpy(buf + mantissa + pad, digits, width);
  buf[length] = '\0';
  return static_cast<int>(length);
}

int FormatNumber(double value, char* buf, std::size_t size) {
  if (!std::isfinite(value) || size < kNumberTextSize) return FormatNumberExact(value, buf, size);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 && fraction == 0) return WriteScientific(negative, 0, 0, buf);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e2 = biased == 0 ? -1074 : biased - 1075;
  std::uint64_t digits = 0;
  int exponent = 0;
  if (!SeventeenDigits(m, e2, digits, exponent)) return FormatNumberExact(value, buf, size);
  return WriteScientific(negative, digits, exponent, buf);
}

// Every body of a tree answer has an id: to_chars writes the digits of
// "%i" without snprintf's parsing of the format.
int FormatInteger(std::int32_t value, char* buf, std::size_t size) {
  if (size == 0) return 0;
  const auto [end, error] = std::to_chars(buf, buf + size - 1, value);
  if (error != std::errc()) {
    buf[0] = '\0';
    return 0;
  }
  *end = '\0';
  return static_cast<int>(end - buf);
}
