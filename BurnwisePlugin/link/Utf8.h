// Checking that uploaded text is UTF-8, as the peer's XML reader demands of
// everything it gets back.
#pragma once

#include <cstddef>

// Offset of the first byte of text[0, size) that does not belong to a
// well-formed UTF-8 sequence (overlong forms, surrogates and code points
// above U+10FFFF are not well-formed); size when all of it is. NUL bytes
// count as characters.
std::size_t FindInvalidUtf8(const char* text, std::size_t size);
