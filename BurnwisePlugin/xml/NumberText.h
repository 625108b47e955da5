// The number text of the link's answers.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for any number text and its NUL.
constexpr std::size_t kNumberTextSize = 30;
// Room for any "%i" of a 32-bit value and its NUL.
constexpr std::size_t kIntegerTextSize = 12;

// Writes a double as "%.16e" with an exponent of at least three digits
// (5.5000500000000000e+004); INF, -INF and NaN for non-finite values.
// buf must hold at least kNumberTextSize characters; returns the text length.
int FormatNumber(double value, char* buf, std::size_t size);

// The same digits by the library's exact conversion alone: the reference
// the fast path is checked and measured against.
int FormatNumberExact(double value, char* buf, std::size_t size);

// Writes "%i" of value; buf must hold kIntegerTextSize characters. Returns
// the text length.
int FormatInteger(std::int32_t value, char* buf, std::size_t size);
