// An answer of the link parsed for reading, as the module parses uploads
// (rapidxml, flags 0), in a buffer that lives as long as the document.
#pragma once

#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

namespace burnwise::client {

// Deepest element nesting an answer may have. The parser, and the readers
// after it, recurse once per level: a server nesting elements tens of
// thousands deep would overflow the stack. The module's deepest answer, the
// body tree, takes two levels per generation of bodies.
constexpr int kMaxAnswerDepth = 256;

class AnswerDocument {
 public:
  // Parses the text; false, with error set, when it nests deeper than
  // kMaxAnswerDepth or does not parse.
  bool Parse(const std::string& text, std::string& error);
  // The first element of the document; null before a parse succeeded.
  const rapidxml::xml_node<char>* Root() const { return doc_.first_node(); }

 private:
  std::vector<char> text_;
  rapidxml::xml_document<char> doc_;
};

}  // namespace burnwise::client
