// "--json": an answer document of the link (VesselData, CelBodyData,
// ArrayOfManeuverData, ArrayOfString) as JSON for scripts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace burnwise::client {

// Elements with child elements become objects keyed by the children's
// names; the lists (ArrayOf..., a body's children) become arrays; the texts
// name, refBodyName and string become strings; every other value a JSON
// number: an integer for an integer text, otherwise a double with a point
// or an exponent (null where the text is no finite number: the link writes
// NaN and INF for degenerate states). Empty lists are [], texts keep their blanks.
// False, with error set, when the document does not parse.
bool AnswerJson(const std::string& document, std::string& json, std::string& error);

// text as a JSON string, quotes included: " \ and control characters (C0,
// DEL and C1) escaped, bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonString(const std::string& text);

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is
// none (overlong forms, surrogates and values above U+10FFFF are none).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

}  // namespace burnwise::client
