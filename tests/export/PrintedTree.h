// The document text of a body tree, printed as the answer prints it. The
// numbers are printed with 17 digits: equal texts are equal numbers.
#pragma once

#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

#include "export/BodyTree.h"

inline std::string Printed(const CelBodyData& root) {
  XmlDocument doc;
  doc.append_node(CelBodyDataElement(root, doc));
  std::string text;
  rapidxml::print(std::back_inserter(text), doc, 0);
  return text;
}
