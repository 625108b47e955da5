// Checking that uploaded text is UTF-8 made of characters XML allows, as
// the peer's XML reader demands of everything it gets back.
#pragma once

#include <cstddef>

// Offset of the first byte of text[0, size) that does not belong to a
// well-formed UTF-8 sequence (overlong forms, surrogates and code points
// above U+10FFFF are not well-formed); size when all of it is. NUL bytes
// count as characters.
std::size_t FindInvalidUtf8(const char* text, std::size_t size);

// Offset of the first character of the UTF-8 text[0, size) that XML 1.0
// does not allow: U+0000 to U+001F except tab, line feed and carriage
// return, and U+FFFE and U+FFFF (surrogates are no UTF-8 at all); size when
// there is none.
std::size_t FindNonXmlCharacter(const char* text, std::size_t size);
