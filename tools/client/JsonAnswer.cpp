#include "tools/client/JsonAnswer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/client/AnswerDocument.h"

namespace burnwise::client {
namespace {

using Node = rapidxml::xml_node<char>;

// Elements whose value is text, not a number.
bool IsTextElement(const std::string& name) {
  return name == "name" || name == "refBodyName" || name == "string";
}

bool IsListElement(const std::string& name) {
  return name.rfind("ArrayOf", 0) == 0 || name == "children";
}

std::string Name(const Node& n) { return std::string(n.name(), n.name_size()); }

const Node* FirstElement(const Node& n) {
  for (const Node* c = n.first_node(); c != nullptr; c = c->next_sibling()) {
    if (c->type() == rapidxml::node_element) return c;
  }
  return nullptr;
}

const Node* NextElement(const Node& n) {
  for (const Node* c = n.next_sibling(); c != nullptr; c = c->next_sibling()) {
    if (c->type() == rapidxml::node_element) return c;
  }
  return nullptr;
}

// Integers ("%i" texts such as id and celBodyId) stay integers. Every other
// number is a double, written with the shortest digits that read back as
// the same double, and always with a point or an exponent, so that a reader
// that types numbers sees a double for 16500 kg as for 16500.5 kg.
std::string JsonNumber(const std::string& text) {
  if (text == "true" || text == "false") return text;  // the client's own marks ("ended")
  const bool integer = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
  char* end = nullptr;
  if (integer) {
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end == '\0') return std::to_string(v);
  }
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return "null";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string out(buf, r.ptr);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

void AppendEscape(std::string& out, unsigned code) {
  char esc[8];
  std::snprintf(esc, sizeof esc, "\\u%04x", code);
  out += esc;
}

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

void AppendValue(const Node& n, int depth, std::string& out) {
  const std::string name = Name(n);
  const Node* first = FirstElement(n);
  const bool list = IsListElement(name);
  if (first == nullptr && !list) {
    const std::string text(n.value(), n.value_size());
    out += IsTextElement(name) ? JsonString(text) : JsonNumber(text);
    return;
  }
  if (first == nullptr) {
    out += "[]";
    return;
  }
  out += list ? "[\n" : "{\n";
  for (const Node* c = first; c != nullptr; c = NextElement(*c)) {
    Indent(out, depth + 1);
    if (!list) out += JsonString(Name(*c)) + ": ";
    AppendValue(*c, depth + 1, out);
    out += NextElement(*c) != nullptr ? ",\n" : "\n";
  }
  Indent(out, depth);
  out += list ? "]" : "}";
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  std::size_t len = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
  if (len == 0 || i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) >> 6) != 0x2) return 0;
  }
  // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
  if (len == 2 && c < 0xC2) return 0;
  if (len == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0))) {
    return 0;
  }
  if (len == 4 &&
      ((c == 0xF0 && byte(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90))) {
    return 0;
  }
  return len;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscape(out, c);
    } else if (const std::size_t len = Utf8SequenceLength(text, i); len > 0) {
      // C1 controls (C2 80 to C2 9F) are escaped too: a terminal acts on them.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xC2 && next < 0xA0) {
        AppendEscape(out, next);
      } else {
        out.append(text, i, len);
      }
      i += len;
      continue;
    } else {
      out += "\\ufffd";
    }
    ++i;
  }
  return out + "\"";
}

bool AnswerJson(const std::string& document, std::string& json, std::string& error) {
  AnswerDocument answer;
  if (!answer.Parse(document, error)) return false;
  json.clear();
  AppendValue(*answer.Root(), 0, json);
  json += '\n';
  return true;
}

}  // namespace burnwise::client
