// The document text of a body tree, written as the answer writes it, and
// the same tree built as a document and printed by the XML library: the
// reference for the writer's layout. The numbers are printed with 17
// digits: equal texts are equal numbers.
#pragma once

#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>
#include <vector>

#include "export/BodyTree.h"
#include "xml/XmlDocument.h"

inline std::string Printed(const CelBodyData& root) {
  std::vector<char> buffer;
  XmlWriter out(buffer, 0);
  WriteCelBodyData(root, out);
  const std::size_t n = out.Finish();
  return std::string(buffer.data(), n);
}

inline XmlNode* ReferenceOrbitElement(const OrbitElements& el, XmlDocument& doc) {
  XmlNode* orbit = doc.allocate_node(rapidxml::node_element, "orbit");
  orbit->append_node(NumberElement(doc, "a", el.a));
  orbit->append_node(NumberElement(doc, "e", el.e));
  orbit->append_node(NumberElement(doc, "i", el.i));
  orbit->append_node(NumberElement(doc, "theta", el.theta));
  orbit->append_node(NumberElement(doc, "omegab", el.omegab));
  orbit->append_node(NumberElement(doc, "L", el.L));
  return orbit;
}

inline XmlNode* ReferenceElement(const CelBodyData& node, XmlDocument& doc) {
  XmlNode* element = doc.allocate_node(rapidxml::node_element, "CelBodyData");
  element->append_node(IntegerElement(doc, "id", node.id));
  element->append_node(doc.allocate_node(rapidxml::node_element, "name", node.name));
  element->append_node(NumberElement(doc, "mass", node.mass));
  element->append_node(NumberElement(doc, "radius", node.radius));
  element->append_node(NumberElement(doc, "soi", node.soi));
  element->append_node(ReferenceOrbitElement(node.orbit, doc));
  element->append_node(NumberElement(doc, "orbitEpoch", node.orbitEpoch));
  XmlNode* children = doc.allocate_node(rapidxml::node_element, "children");
  for (const auto& child : node.children) children->append_node(ReferenceElement(*child, doc));
  element->append_node(children);
  return element;
}

inline std::string ReferencePrinted(const CelBodyData& root) {
  XmlDocument doc;
  doc.append_node(ReferenceElement(root, doc));
  std::string text;
  rapidxml::print(std::back_inserter(text), doc, 0);
  return text;
}
