// Reading the number at the start of an element's text, by the rules that
// scanf's "%lf" follows in the C library the planner was built against.
#pragma once

#include <cstddef>

// How the number text was written.
enum class NumberForm {
  None,      // no number: the text does not begin with one
  Decimal,   // digits, an optional point and digits, an optional exponent
  Hex,       // 0x and hexadecimal digits, an optional binary exponent
  Infinity,  // INF or INFINITY, in any letter case
  NaN,       // NAN, in any letter case, with or without "(...)"
};

struct NumberRead {
  NumberForm form = NumberForm::None;
  double value = 0.0;  // set unless form is None
  // Bytes read, leading white space and sign included: where the text
  // after the number begins. 0 when form is None.
  std::size_t length = 0;
};

// Reads text[0, size), which ends there or at its first NUL: leading white
// space (space, tab, line feed, vertical tab, form feed, carriage return)
// is skipped, a sign is taken, and the longest leading part that forms a
// number is converted; the rest is ignored. Decimal numbers too large for a
// double read as infinity, too small ones as zero or the nearest subnormal,
// as "%lf" gives them. Where "%lf" gives up on an incomplete prefix ("0x",
// "infin"), so does this.
NumberRead ReadNumberText(const char* text, std::size_t size);
