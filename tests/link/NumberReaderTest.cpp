// The number reader against the rules of "%lf", with the C library's own
// sscanf as the truth where it is the one these rules were taken from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "xml/NumberReader.h"

namespace {

// What "%lf" makes of text: whether it read a number, and which.
struct Scanned {
  bool read;
  double value;
};

[[maybe_unused]] Scanned Scanf(const std::string& text) {
  double value = 0;
  const bool read = std::sscanf(text.c_str(), "%lf", &value) == 1;
  return {read, value};
}

bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;  // tells -0 from 0
}

// The reader and "%lf" agree on whether there is a number and on its bits.
void ExpectAgreesWithScanf(const std::string& text) {
#if defined(__GLIBC__)
  const NumberRead read = ReadNumberText(text.data(), text.size());
  const Scanned truth = Scanf(text);
  ASSERT_EQ(read.form != NumberForm::None, truth.read) << '"' << text << '"';
  if (truth.read) {
    ASSERT_TRUE(SameDouble(read.value, truth.value))
        << '"' << text << "\": " << read.value << " against " << truth.value;
  }
#else
  (void)text;  // other C libraries differ on the forms plans refuse
#endif
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumberReader, ReadsAsPercentLfDoes) {
  const struct {
    const char* text;
    NumberForm form;
    double value;
  } cases[] = {
      // White space, signs, and what ends a number.
      {"55000.5", NumberForm::Decimal, 55000.5},
      {" \t\n\v\f\r-2.5e-3x", NumberForm::Decimal, -2.5e-3},
      {"+.5", NumberForm::Decimal, 0.5},
      {"1.", NumberForm::Decimal, 1.0},
      {"-0", NumberForm::Decimal, -0.0},
      {"00012", NumberForm::Decimal, 12.0},
      {"5,25", NumberForm::Decimal, 5.0},
      {"1.2.3", NumberForm::Decimal, 1.2},
      {"1e", NumberForm::Decimal, 1.0},
      {"1e+", NumberForm::Decimal, 1.0},
      {"1e-x", NumberForm::Decimal, 1.0},
      {"100ergs", NumberForm::Decimal, 100.0},
      {"1.5E+2x", NumberForm::Decimal, 150.0},
      {"1e0009", NumberForm::Decimal, 1e9},
      // Out of range: infinity, zero or the nearest subnormal.
      {"1e5000", NumberForm::Decimal, kInf},
      {"-1.7976931348623159e308", NumberForm::Decimal, -kInf},
      {"1.7976931348623158e308", NumberForm::Decimal, 1.7976931348623157e308},
      {"1e-400", NumberForm::Decimal, 0.0},
      {"3e-324", NumberForm::Decimal, 4.9406564584124654e-324},
      {"2.4703282292062328e-324", NumberForm::Decimal, 4.9406564584124654e-324},
      {"2.4703282292062327e-324", NumberForm::Decimal, 0.0},
      // No number.
      {"", NumberForm::None, 0},
      {"   ", NumberForm::None, 0},
      {".", NumberForm::None, 0},
      {"-", NumberForm::None, 0},
      {"+", NumberForm::None, 0},
      {".e1", NumberForm::None, 0},
      {"e1", NumberForm::None, 0},
      {"+-1", NumberForm::None, 0},
      {"- 1", NumberForm::None, 0},
      {"++1", NumberForm::None, 0},
      {"abc", NumberForm::None, 0},
      // Hexadecimal, with the C library's way with incomplete prefixes.
      {"0x1p3", NumberForm::Hex, 8.0},
      {"0X1P3", NumberForm::Hex, 8.0},
      {"-0x1p1", NumberForm::Hex, -2.0},
      {"0x1.8", NumberForm::Hex, 1.5},
      {"0x1e", NumberForm::Hex, 30.0},
      {"0x1g", NumberForm::Hex, 1.0},
      {"0x1p", NumberForm::Hex, 1.0},
      {"0x.8p1", NumberForm::Hex, 1.0},
      {"0x.", NumberForm::Hex, 0.0},
      {"0x1p-1080", NumberForm::Hex, 0.0},
      {"0x1.fffffffffffffp1023", NumberForm::Hex, 1.7976931348623157e308},
      {"0x", NumberForm::None, 0},
      {"0xg", NumberForm::None, 0},
      {"0xp1", NumberForm::None, 0},
      {"00x1", NumberForm::Decimal, 0.0},
      // Words.
      {"inf", NumberForm::Infinity, kInf},
      {"-INFINITY", NumberForm::Infinity, -kInf},
      {"Infx", NumberForm::Infinity, kInf},
      {"infinityy", NumberForm::Infinity, kInf},
      {"infi", NumberForm::None, 0},
      {"infinit", NumberForm::None, 0},
      {"in", NumberForm::None, 0},
      {"nan", NumberForm::NaN, kNaN},
      {"NaN(abc)", NumberForm::NaN, kNaN},
      {"nan(", NumberForm::NaN, kNaN},
      {"-nan", NumberForm::NaN, -kNaN},
      {"na", NumberForm::None, 0},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const NumberRead read = ReadNumberText(text.data(), text.size());
    EXPECT_EQ(read.form, c.form) << '"' << text << '"';
    if (c.form != NumberForm::None) {
      EXPECT_TRUE(SameDouble(read.value, c.value)) << '"' << text << "\": " << read.value;
    }
    ExpectAgreesWithScanf(text);
  }
}

TEST(NumberReader, EndsAtTheGivenSizeOrAtANul) {
  const char text[] = "12345";
  EXPECT_EQ(ReadNumberText(text, 3).value, 123.0);
  const char withNul[] =
      "12\0"
      "34";
  EXPECT_EQ(ReadNumberText(withNul, sizeof withNul - 1).value, 12.0);
  EXPECT_EQ(ReadNumberText("0x1", 2).form, NumberForm::None);       // "0x" only
  EXPECT_EQ(ReadNumberText("infinity", 5).form, NumberForm::None);  // "infin" only
}

// Twin of the printer's random test: texts made of the characters numbers
// are written with, read by both.
TEST(NumberReader, AgreesWithScanfOnRandomTexts) {
  const char alphabet[] =
      "0123456789012345678901234567890123456789....eE++--  \txXpPabcdfinINtyAF()";
  std::mt19937_64 random(20110921);
  for (int k = 0; k < 300000; ++k) {
    std::string text(1 + random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    ExpectAgreesWithScanf(text);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
