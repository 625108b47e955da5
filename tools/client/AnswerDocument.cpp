/*
 * Copies an answer into an owned, zero-terminated buffer and parses it there in place, once a scan
 * has shown the nesting shallow enough for the recursive parser.
 */
#include "tools/client/AnswerDocument.h"

#include "link/UploadNesting.h"

namespace burnwise::client {

bool AnswerDocument::Parse(const std::string& text, std::string& error) {
  text_.assign(text.begin(), text.end());
  text_.push_back('\0');
  // Old nodes point into the buffer just overwritten; clearing here also leaves Root() null on
  // each failing return.
  doc_.clear();
  if (!ScanNesting(text_.data(), kMaxAnswerDepth).within) {
    error = "the answer nests elements deeper than " + std::to_string(kMaxAnswerDepth) + " levels";
    return false;
  }
  try {
    doc_.parse<0>(text_.data());
  } catch (const rapidxml::parse_error& ex) {
    doc_.clear();
    error = std::string("the answer does not parse: ") + ex.what();
    return false;
  }
  if (Root() == nullptr) {
    error = "the answer holds no document";
    return false;
  }
  return true;
}

}  // namespace burnwise::client
