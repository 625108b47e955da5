#include "xml/UploadNesting.h"

#include <cstring>
#include <rapidxml/rapidxml.hpp>

namespace {

// The parser's own character classes, so that the two cannot disagree on
// where a name, a value or a text ends.
using Tables = rapidxml::internal::lookup_tables<0>;

bool Whitespace(char c) { return Tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool NameChar(char c) { return Tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool AttributeNameChar(char c) {
  return Tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

void SkipWhitespace(const char*& p) {
  while (Whitespace(*p)) ++p;
}

void SkipName(const char*& p) {
  while (NameChar(*p)) ++p;
}

// Past the first occurrence of the closing text end at or after p; nullptr
// at the end of the text (the parser's "unexpected end of data").
const char* PastClosing(const char* p, const char* end) {
  const std::size_t length = std::strlen(end);
  for (;; ++p) {
    if (std::strncmp(p, end, length) == 0) return p + length;
    if (*p == '\0') return nullptr;
  }
}

// Past a DOCTYPE's '>', stepping over its bracketed subset by counting
// brackets only: quotes mean nothing to the parser here.
const char* PastDoctype(const char* p) {
  while (*p != '>') {
    if (*p == '\0') return nullptr;
    if (*p++ != '[') continue;
    for (int depth = 1; depth > 0; ++p) {
      if (*p == '[') ++depth;
      if (*p == ']') --depth;
      if (*p == '\0') return nullptr;
    }
  }
  return p + 1;
}

bool StartsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// Past a node that holds no element: p is just after its '<', which is
// followed by '?' or '!'.
const char* PastMarkup(const char* p) {
  if (*p == '?') return PastClosing(p + 1, "?>");  // declaration or PI alike
  if (StartsWith(p, "!--")) return PastClosing(p + 3, "-->");
  if (StartsWith(p, "![CDATA[")) return PastClosing(p + 8, "]]>");
  if (StartsWith(p, "!DOCTYPE") && Whitespace(p[8])) return PastDoctype(p + 9);
  // Any other "<!": up to the next '>', whatever stands between.
  return PastClosing(p + 1, ">");
}

// Past the attributes of a start tag, at its '>' or '/'; nullptr where the
// parser fails.
const char* PastAttributes(const char* p) {
  while (AttributeNameChar(*p)) {
    ++p;
    while (AttributeNameChar(*p)) ++p;
    SkipWhitespace(p);
    if (*p != '=') return nullptr;
    ++p;
    SkipWhitespace(p);
    const char quote = *p;
    if (quote != '\'' && quote != '"') return nullptr;
    ++p;
    // Character references never contain a quote, so they end nothing early.
    while (*p != quote && *p != '\0') ++p;
    if (*p != quote) return nullptr;
    ++p;
    SkipWhitespace(p);
  }
  return p;
}

}  // namespace

NestingScan ScanNesting(const char* text, int limit) {
  NestingScan scan{true, 0, 0};
  const char* p = text;
  if (StartsWith(p, "\xEF\xBB\xBF")) p += 3;
  int depth = 0;
  while (p != nullptr) {
    SkipWhitespace(p);
    if (*p != '<') {
      if (depth == 0 || *p == '\0') break;  // end of the document, or an error
      while (*p != '<' && *p != '\0') ++p;  // a text; references end nothing early
      continue;
    }
    const char* open = p++;
    if (*p == '/') {
      if (depth == 0) break;  // the parser expects a node here
      ++p;
      SkipName(p);
      SkipWhitespace(p);
      if (*p != '>') break;
      ++p;
      --depth;
      continue;
    }
    if (*p == '?' || *p == '!') {
      p = PastMarkup(p);
      continue;
    }
    const char* name = p;
    SkipName(p);
    if (p == name) break;
    SkipWhitespace(p);
    p = PastAttributes(p);
    if (p == nullptr) break;
    const bool empty = *p == '/';
    if (empty ? p[1] != '>' : *p != '>') break;
    p += empty ? 2 : 1;
    // An empty element counts as a level too, though the parser does not
    // recurse into it: the limit is on element nesting, simply.
    const int level = depth + 1;
    if (level > scan.deepest) scan.deepest = level;
    if (level > limit) {
      scan.within = false;
      scan.offset = static_cast<std::size_t>(open - text);
      break;
    }
    if (!empty) depth = level;
  }
  return scan;
}
