#include "link/XmlDocument.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <rapidxml/rapidxml_print.hpp>

namespace {

constexpr std::size_t kNumberTextSize = 30;
constexpr std::size_t kIntegerTextSize = 12;

}  // namespace

int FormatNumber(double value, char* buf, std::size_t size) {
  if (std::isnan(value)) return std::snprintf(buf, size, "NaN");
  if (std::isinf(value)) return std::snprintf(buf, size, value < 0 ? "-INF" : "INF");
  char raw[kNumberTextSize + 8];
  int n = std::snprintf(raw, sizeof raw, "%.16e", value);
  // The C library may print a two-digit exponent; the wire form has three.
  char* e = std::strchr(raw, 'e');
  if (e == nullptr || n <= 0) return std::snprintf(buf, size, "%s", raw);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%s", e + 2);  // after the exponent's sign
  e[2] = '\0';
  const std::size_t width = std::strlen(digits);
  const char* pad = width >= 3 ? "" : (width == 2 ? "0" : "00");
  return std::snprintf(buf, size, "%s%s%s", raw, pad, digits);
}

XmlNode* NumberElement(XmlDocument& doc, const char* name, double value) {
  char* text = doc.allocate_string(nullptr, kNumberTextSize);
  FormatNumber(value, text, kNumberTextSize);
  return doc.allocate_node(rapidxml::node_element, name, text);
}

XmlNode* IntegerElement(XmlDocument& doc, const char* name, std::int32_t value) {
  char* text = doc.allocate_string(nullptr, kIntegerTextSize);
  std::snprintf(text, kIntegerTextSize, "%i", value);
  return doc.allocate_node(rapidxml::node_element, name, text);
}

XmlNode* VectorElement(XmlDocument& doc, const char* name, const VECTOR3& v) {
  XmlNode* node = doc.allocate_node(rapidxml::node_element, name);
  node->append_node(NumberElement(doc, "x", v.x));
  node->append_node(NumberElement(doc, "y", v.y));
  node->append_node(NumberElement(doc, "z", v.z));
  return node;
}

std::size_t PrintDocument(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  std::string text;
  rapidxml::print(std::back_inserter(text), doc, 0);
  if (buffer.size() < offset + text.size() + 1) buffer.resize(offset + text.size() + 1);
  std::memcpy(buffer.data() + offset, text.data(), text.size());
  return text.size();
}

XmlNode* ChildNamed(const XmlNode* parent, const char* name, bool ignoreCase) {
  if (parent == nullptr) return nullptr;
  const std::size_t len = std::strlen(name);
  for (XmlNode* child = parent->first_node(); child; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element || child->name_size() != len) continue;
    bool same = true;
    for (std::size_t i = 0; i < len && same; ++i) {
      char a = child->name()[i], b = name[i];
      same = ignoreCase ? std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b))
                        : a == b;
    }
    if (same) return child;
  }
  return nullptr;
}

bool ReadNumber(const XmlNode* element, double& value) {
  if (element == nullptr) return false;
  std::string text(element->value(), element->value_size());
  return std::sscanf(text.c_str(), "%lf", &value) == 1;
}
