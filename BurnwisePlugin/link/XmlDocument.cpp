#include "link/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

namespace {

constexpr std::size_t kNumberTextSize = 30;
constexpr std::size_t kIntegerTextSize = 12;

bool StartsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// Past the first occurrence of end at or after p, or nullptr.
const char* Past(const char* p, const char* end) {
  const char* hit = std::strstr(p, end);
  return hit != nullptr ? hit + std::strlen(end) : nullptr;
}

// Past the '>' that ends the tag at p, skipping quoted attribute values
// and, for a DOCTYPE, bracketed internal subsets.
const char* PastTag(const char* p, bool& selfClosing) {
  char quote = 0;
  int brackets = 0;
  for (const char* q = p + 1; *q != '\0'; ++q) {
    if (quote != 0) {
      if (*q == quote) quote = 0;
    } else if (*q == '"' || *q == '\'') {
      quote = *q;
    } else if (*q == '[') {
      ++brackets;
    } else if (*q == ']') {
      --brackets;
    } else if (*q == '>' && brackets <= 0) {
      selfClosing = q[-1] == '/';
      return q + 1;
    }
  }
  return nullptr;
}

// True when no element of the text is nested deeper than maxDepth. Counts
// the way the parser reads tags; text it would reject anyway passes here.
bool NestingWithin(const char* text, int maxDepth) {
  int depth = 0;
  const char* p = text;
  while (p != nullptr && (p = std::strchr(p, '<')) != nullptr) {
    bool selfClosing = false;
    if (p[1] == '/') {
      --depth;
      p = std::strchr(p, '>');
    } else if (p[1] == '?') {
      p = Past(p + 2, "?>");
    } else if (p[1] != '!') {
      p = PastTag(p, selfClosing);
      if (!selfClosing && ++depth > maxDepth) return false;
    } else if (StartsWith(p, "<!--")) {
      p = Past(p + 4, "-->");
    } else if (StartsWith(p, "<![CDATA[")) {
      p = Past(p + 9, "]]>");
    } else {
      p = PastTag(p, selfClosing);  // DOCTYPE
    }
  }
  return true;
}

}  // namespace

int FormatNumber(double value, char* buf, std::size_t size) {
  if (std::isnan(value)) return std::snprintf(buf, size, "NaN");
  if (std::isinf(value)) return std::snprintf(buf, size, value < 0 ? "-INF" : "INF");
  // The digits of "%.16e" (both round correctly), several times faster than
  // the C library on the answers' hot path; the exponent gets at least
  // three digits, which the C library does not give everywhere.
  char raw[kNumberTextSize + 8];
  const auto [end, ec] =
      std::to_chars(raw, raw + sizeof raw, value, std::chars_format::scientific, 16);
  const char* e = std::find(raw, end, 'e');
  if (ec != std::errc() || end - e < 3) return std::snprintf(buf, size, "%.16e", value);
  const char* digits = e + 2;  // after the exponent's sign
  const std::size_t mantissa = static_cast<std::size_t>(digits - raw);
  const std::size_t width = static_cast<std::size_t>(end - digits);
  const std::size_t pad = width < 3 ? 3 - width : 0;
  const std::size_t length = mantissa + pad + width;
  if (length + 1 > size) return std::snprintf(buf, size, "%.16e", value);
  std::memcpy(buf, raw, mantissa);
  std::memset(buf + mantissa, '0', pad);
  std::memcpy(buf + mantissa + pad, digits, width);
  buf[length] = '\0';
  return static_cast<int>(length);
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

namespace {

// The printer's output straight into a buffer, moved like a pointer:
// what does not fit is only counted, so a buffer that is too small is
// grown once and printed again.
class BoundedWriter {
 public:
  struct Slot {
    char* base;
    std::size_t index, room;
    Slot& operator=(char c) {
      if (index < room) base[index] = c;
      return *this;
    }
  };
  BoundedWriter(char* base, std::size_t room) : base_(base), room_(room) {}
  Slot operator*() const { return {base_, index_, room_}; }
  BoundedWriter& operator++() {
    ++index_;
    return *this;
  }
  BoundedWriter operator++(int) {
    BoundedWriter old = *this;
    ++index_;
    return old;
  }
  std::size_t Count() const { return index_; }

 private:
  char* base_;
  std::size_t room_;
  std::size_t index_ = 0;
};

std::size_t PrintInto(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  // One byte stays free for the answer's terminator.
  return rapidxml::print(BoundedWriter(buffer.data() + offset, buffer.size() - offset - 1), doc, 0)
      .Count();
}

}  // namespace

std::size_t PrintDocument(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  // The buffer is kept between answers: once it has grown to a document's
  // size, the next one of that size is printed in one pass, in place.
  if (buffer.size() < offset + 1) buffer.resize(offset + 1);
  std::size_t n = PrintInto(doc, buffer, offset);
  if (buffer.size() < offset + n + 1) {
    buffer.resize(offset + n + 1);
    n = PrintInto(doc, buffer, offset);
  }
  return n;
}

XmlNode* ParseUpload(XmlDocument& doc, char* text, std::string& error) {
  if (!NestingWithin(text, kMaxUploadDepth)) {
    error = "elements nested deeper than " + std::to_string(kMaxUploadDepth) + " levels";
    return nullptr;
  }
  try {
    doc.parse<0>(text);
  } catch (const rapidxml::parse_error& ex) {
    const char* where = ex.where<char>();
    error = ex.what();
    if (where != nullptr && where >= text) error += " at byte " + std::to_string(where - text);
    return nullptr;
  }
  for (XmlNode* node = doc.first_node(); node != nullptr; node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) return node;
  }
  error = "no root element";
  return nullptr;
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
  // A terminated copy: the text need not end where the value does.
  char small[64];
  const std::size_t size = element->value_size();
  if (size < sizeof small) {
    std::memcpy(small, element->value(), size);
    small[size] = '\0';
    return std::sscanf(small, "%lf", &value) == 1;
  }
  const std::string text(element->value(), size);
  return std::sscanf(text.c_str(), "%lf", &value) == 1;
}
