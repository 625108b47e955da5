#include "link/NumberReader.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// How many characters at p, up to end, match word in any letter case.
std::size_t Matching(const char* p, const char* end, const char* word) {
  std::size_t n = 0;
  while (word[n] != '\0' && p + n < end && Lower(p[n]) == word[n]) ++n;
  return n;
}

// Out of a double's range: the C library's own conversion of the span,
// which gives infinity or the correctly rounded small value as "%lf" does.
double OutOfRange(const char* begin, const char* end) {
  const std::string span(begin, end);
  return std::strtod(span.c_str(), nullptr);
}

NumberRead Hexadecimal(const char* digits, const char* end, const char*& stop) {
  double value = 0.0;
  const auto [last, ec] = std::from_chars(digits, end, value, std::chars_format::hex);
  stop = last;
  // "0x." and "0x.p1" read as zero; from_chars wants a digit there.
  if (ec == std::errc::invalid_argument) {
    value = 0.0;
    stop = digits + 1;
  }
  if (ec == std::errc::result_out_of_range) value = OutOfRange(digits - 2, stop);
  return {NumberForm::Hex, value};
}

NumberRead Words(const char* p, const char* end, const char*& stop) {
  if (Matching(p, end, "nan") == 3) {
    stop = p + 3;
    return {NumberForm::NaN, std::numeric_limits<double>::quiet_NaN()};
  }
  if (Matching(p, end, "inf") != 3) return {};
  // INFINITY or INF; a part of the rest ("INFIN") is no number at all.
  const std::size_t rest = Matching(p + 3, end, "inity");
  if (rest != 0 && rest != 5) return {};
  stop = p + 3 + rest;
  return {NumberForm::Infinity, std::numeric_limits<double>::infinity()};
}

// Clinger's fast path for the short numbers plans are made of: with at
// most 15 digits and no exponent, digits and power of ten are exact doubles,
// so one division rounds correctly. False when the text is not of that form.
bool ShortDecimal(const char* p, const char* end, double& value, const char*& stop) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  for (; p < end && IsDigit(*p) && count <= 15; ++p, ++count) digits = digits * 10 + (*p - '0');
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p) && count <= 15; ++p, ++count, ++decimals) {
      digits = digits * 10 + (*p - '0');
    }
  }
  if (count > 15 || (p < end && (IsDigit(*p) || Lower(*p) == 'e'))) return false;
  value = static_cast<double>(digits) / kPowersOfTen[decimals];
  stop = p;
  return true;
}

NumberRead Decimal(const char* p, const char* end, const char*& stop) {
  if (!IsDigit(*p) && !(*p == '.' && p + 1 < end && IsDigit(p[1]))) return {};
  double value = 0.0;
  if (ShortDecimal(p, end, value, stop)) return {NumberForm::Decimal, value};
  const auto [last, ec] = std::from_chars(p, end, value, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return {};
  stop = last;
  if (ec == std::errc::result_out_of_range) value = OutOfRange(p, stop);
  return {NumberForm::Decimal, value};
}

}  // namespace

NumberRead ReadNumberText(const char* text, std::size_t size) {
  // A NUL ends the text by itself: it is neither white space nor a sign,
  // nor a character of any number.
  const char* p = text;
  const char* end = text + size;
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return {};
  NumberRead read;
  const char* stop = p;
  if (*p == '0' && p + 1 < end && Lower(p[1]) == 'x') {
    // "0x" with neither a digit nor a point after it is no number.
    if (p + 2 == end || !(IsHexDigit(p[2]) || p[2] == '.')) return {};
    read = Hexadecimal(p + 2, end, stop);
  } else if (Lower(*p) == 'i' || Lower(*p) == 'n') {
    read = Words(p, end, stop);
  } else {
    read = Decimal(p, end, stop);
  }
  if (read.form == NumberForm::None) return {};
  if (negative) read.value = -read.value;
  read.length = static_cast<std::size_t>(stop - text);
  return read;
}
