// Marks a function whose divisions by zero are meant: the IEEE results
// (an infinity, NaN) are what it gives for degenerate input, and its
// callers handle them. The sanitizer builds trap every other division of
// a floating-point number by zero.
#pragma once

#if defined(__clang__) || defined(__GNUC__)
#define BURNWISE_IEEE_DIVISION __attribute__((no_sanitize("float-divide-by-zero")))
#else
#define BURNWISE_IEEE_DIVISION
#endif
