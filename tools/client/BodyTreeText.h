// "bodies --tree": the CelBodyData answer as an indented list of names.
#pragma once

#include <string>

namespace burnwise::client {

// One line per body, indented by two blanks per level, with the semi-major
// axis a (m) and eccentricity e of its orbit about its parent; the root has
// no orbit. False, with error set, when the document is not a body tree.
bool BodyTreeText(const std::string& document, std::string& text, std::string& error);

}  // namespace burnwise::client
