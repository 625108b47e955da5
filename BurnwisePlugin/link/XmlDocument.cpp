#include "link/XmlDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

#include "link/UploadNesting.h"
#include "link/Utf8.h"

namespace {

bool IsUtf8(const char* text, std::size_t size) { return FindInvalidUtf8(text, size) == size; }

// The first value of the parsed document (a text or an attribute value)
// that is not UTF-8, or nullptr. Only character references can make one
// out of a text that was UTF-8 before the parse.
const char* FirstInvalidValue(XmlDocument& doc) {
  XmlNode* const top = &doc;
  XmlNode* node = doc.first_node();
  while (node != nullptr) {
    if (!IsUtf8(node->value(), node->value_size())) return node->value();
    for (auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
      if (!IsUtf8(a->value(), a->value_size())) return a->value();
    }
    if (node->first_node() != nullptr) {
      node = node->first_node();
      continue;
    }
    while (node != top && node->next_sibling() == nullptr) node = node->parent();
    node = node == top ? nullptr : node->next_sibling();
  }
  return nullptr;
}

}  // namespace

XmlNode* NumberElement(XmlDocument& doc, const char* name, double value) {
  char* text = doc.allocate_string(nullptr, kNumberTextSize);
  FormatNumber(value, text, kNumberTextSize);
  return doc.allocate_node(rapidxml::node_element, name, text);
}

XmlNode* IntegerElement(XmlDocument& doc, const char* name, std::int32_t value) {
  char* text = doc.allocate_string(nullptr, kIntegerTextSize);
  FormatInteger(value, text, kIntegerTextSize);
  return doc.allocate_node(rapidxml::node_element, name, text);
}

XmlNode* VectorElement(XmlDocument& doc, const char* name, const VECTOR3& v) {
  XmlNode* node = doc.allocate_node(rapidxml::node_element, name);
  node->append_node(NumberElement(doc, "x", v.x));
  node->append_node(NumberElement(doc, "y", v.y));
  node->append_node(NumberElement(doc, "z", v.z));
  return node;
}

std::string UploadResult::Message() const {
  if (status == UploadStatus::Ok || status == UploadStatus::NoRoot) return description;
  return description + " at byte " + std::to_string(offset);
}

UploadResult ParseUpload(XmlDocument& doc, char* text) {
  UploadResult result;
  // Taken before the parse, which writes NULs into the text.
  const std::size_t length = std::strlen(text);
  if (const std::size_t bad = FindInvalidUtf8(text, length); bad != length) {
    result.status = UploadStatus::NotUtf8;
    result.offset = bad;
    result.description = "text that is not UTF-8";
    return result;
  }
  const bool references = std::strstr(text, "&#") != nullptr;
  const NestingScan nesting = ScanNesting(text, kMaxUploadDepth);
  if (!nesting.within) {
    result.status = UploadStatus::TooDeep;
    result.offset = nesting.offset;
    result.description =
        "elements nested deeper than " + std::to_string(kMaxUploadDepth) + " levels";
    return result;
  }
  try {
    doc.parse<0>(text);
  } catch (const rapidxml::parse_error& ex) {
    const char* where = ex.where<char>();
    result.status = UploadStatus::Malformed;
    result.description = ex.what();
    result.offset = where != nullptr && where >= text ? static_cast<std::size_t>(where - text) : 0;
    return result;
  }
  if (const char* bad = references ? FirstInvalidValue(doc) : nullptr; bad != nullptr) {
    result.status = UploadStatus::NotUtf8;
    result.offset = static_cast<std::size_t>(bad - text);  // where its value was written
    result.description = "a character reference that is not UTF-8";
    return result;
  }
  for (XmlNode* node = doc.first_node(); node != nullptr; node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) {
      result.status = UploadStatus::Ok;
      result.root = node;
      return result;
    }
  }
  result.offset = length;
  result.description = "no root element";
  return result;
}

void ChildrenNamed(const XmlNode* parent, const std::string_view* names, std::size_t count,
                   XmlNode** found, bool ignoreCase) {
  std::fill(found, found + count, nullptr);
  if (parent == nullptr) return;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // Names are short: a loop beats a call into the C library.
  const auto same = [&](const char* a, std::string_view b) {
    std::size_t i = 0;
    if (ignoreCase) {
      while (i < b.size() && lower(a[i]) == lower(b[i])) ++i;
    } else {
      while (i < b.size() && a[i] == b[i]) ++i;
    }
    return i == b.size();
  };
  std::size_t missing = count;
  for (XmlNode* child = parent->first_node(); child && missing > 0; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    for (std::size_t k = 0; k < count; ++k) {
      if (found[k] == nullptr && child->name_size() == names[k].size() &&
          same(child->name(), names[k])) {
        found[k] = child;
        --missing;
      }
    }
  }
}

XmlNode* ChildNamed(const XmlNode* parent, const char* name, bool ignoreCase) {
  const std::string_view names[] = {name};
  XmlNode* found = nullptr;
  ChildrenNamed(parent, names, 1, &found, ignoreCase);
  return found;
}

NumberRead ReadNumber(const XmlNode* element) {
  if (element == nullptr) return {};
  return ReadNumberText(element->value(), element->value_size());
}
