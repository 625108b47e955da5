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

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// What is wrong with a parsed value, or nullptr when nothing is.
const char* ValueProblem(const char* text, std::size_t size) {
  if (FindInvalidUtf8(text, size) != size) return "a character reference that is not UTF-8";
  if (FindNonXmlCharacter(text, size) != size) {
    return "a character reference to a character XML does not allow";
  }
  return nullptr;
}

// The first value of the parsed document (a text or an attribute value)
// that is not UTF-8 or holds a character XML does not allow, or nullptr.
// Only character references can make one out of a text that was clean
// before the parse.
const char* FirstInvalidValue(XmlDocument& doc, const char*& problem) {
  XmlNode* const top = &doc;
  XmlNode* node = doc.first_node();
  while (node != nullptr) {
    if ((problem = ValueProblem(node->value(), node->value_size())) != nullptr) {
      return node->value();
    }
    for (auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
      if ((problem = ValueProblem(a->value(), a->value_size())) != nullptr) return a->value();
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

// The value of a character reference's digit as the parser takes it: the
// hexadecimal letters count even in a decimal reference; -1 for no digit.
int ReferenceDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first character reference whose value lies beyond U+10FFFF, or
// nullptr. The parser adds up the digits in an unsigned long, which wraps
// at 32 bits on Windows and on 32-bit builds (and at 64 elsewhere):
// "&#x100000041;" would come out as "A". So the digits are read here first,
// as the parser reads them, and the reading stops once past U+10FFFF. Also
// inside comments and CDATA, where nobody writes such a reference.
const char* FindReferenceBeyondUnicode(const char* text) {
  for (const char* p = std::strstr(text, "&#"); p != nullptr; p = std::strstr(p + 2, "&#")) {
    const char* d = p + 2;
    std::uint32_t base = 10;
    if (*d == 'x') {
      base = 16;
      ++d;
    }
    std::uint32_t code = 0;
    for (int digit; (digit = ReferenceDigit(*d)) >= 0; ++d) {
      code = code * base + static_cast<std::uint32_t>(digit);
      if (code > kLastCodePoint) return p;
    }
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
  if (const std::size_t bad = FindNonXmlCharacter(text, length); bad != length) {
    result.status = UploadStatus::NotXmlText;
    result.offset = bad;
    result.description = "a character XML does not allow";
    return result;
  }
  const bool references = std::strstr(text, "&#") != nullptr;
  if (const char* bad = references ? FindReferenceBeyondUnicode(text) : nullptr) {
    result.status = UploadStatus::NotXmlText;
    result.offset = static_cast<std::size_t>(bad - text);
    result.description = "a character reference beyond U+10FFFF";
    return result;
  }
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
  const char* problem = nullptr;
  if (const char* bad = references ? FirstInvalidValue(doc, problem) : nullptr; bad != nullptr) {
    result.status = UploadStatus::NotXmlText;
    result.offset = static_cast<std::size_t>(bad - text);  // where its value was written
    result.description = problem;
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
