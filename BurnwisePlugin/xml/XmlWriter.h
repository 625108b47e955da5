// Writing a document's text straight into the answer buffer, element by
// element, with the layout the document printer gives (tabs, one element
// a line, empty elements as <name/>).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/api/HostTypes.h"

class XmlWriter {
 public:
  // Writes behind offset; the buffer grows as the text needs, keeping one
  // byte free behind it for the answer's terminator. It keeps its size
  // from one answer to the next, so a kept buffer seldom grows.
  XmlWriter(std::vector<char>& buffer, std::size_t offset);

  // An element whose children are written up to the matching Close.
  void Open(std::string_view name);
  void Close();
  // Elements with one text: expanded as the printer expands texts; an
  // empty text gives <name/>.
  void Text(std::string_view name, std::string_view text);
  // The number text of FormatNumber.
  void Number(std::string_view name, double value);
  // "%i" of the value.
  void Integer(std::string_view name, std::int32_t value);
  // An element with Number children x, y and z.
  void Vector(std::string_view name, const VECTOR3& v);
  // The line feed that ends the document; returns the text's length.
  std::size_t Finish();
  // Drops everything written so far.
  void Rewind();

  // The layout's pieces, shared with the document printer.
  void Put(const char* text, std::size_t n);
  void Char(char c);
  void Tabs(int count);
  // The text with < > ' " & as entities, except noexpand (or none for '\0').
  void Expanded(const char* text, std::size_t size, char noexpand);
  std::size_t Length() const { return used_; }

 private:
  // n writable bytes at the end of the text.
  char* Room(std::size_t n);
  // A child starts: the open element's start tag gets its '>'.
  void Child();
  // "\t...<name>" in room already taken.
  char* StartTag(char* p, std::string_view name) const;
  // "</name>\n".
  static char* EndTag(char* p, std::string_view name);

  std::vector<char>& buffer_;
  std::size_t offset_;
  std::size_t used_ = 0;
  bool pending_ = false;  // the innermost Open still lacks its '>'
  std::vector<std::string_view> open_;
};
