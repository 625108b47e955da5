// Building, printing and reading the link's XML documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/HostTypes.h"
#include "link/NumberReader.h"
#include "link/NumberText.h"

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;

// An element whose text is the number text of value (pool buffer of 30).
XmlNode* NumberElement(XmlDocument& doc, const char* name, double value);
// An element whose text is "%i" of value (pool buffer of 12).
XmlNode* IntegerElement(XmlDocument& doc, const char* name, std::int32_t value);
// An element with NumberElement children x, y and z.
XmlNode* VectorElement(XmlDocument& doc, const char* name, const VECTOR3& v);

// Lets the document's memory pool take its blocks from, and give them back
// to, a small store kept by the calling thread (at most 64 blocks): a large
// answer then reuses warm memory instead of fresh pages. The document must
// be released on the thread that called this.
void ReusePoolBlocks(XmlDocument& doc);

// Prints the whole document with print flags 0 into buffer at offset,
// growing the buffer when the document needs more room than it has (one
// byte is kept free behind the document for the terminator). No NUL is
// written. Returns the number of bytes printed.
std::size_t PrintDocument(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset);

// Deepest element nesting an upload may have; deeper documents are refused
// before parsing, because the parser recurses once per level.
constexpr int kMaxUploadDepth = 256;

// How reading an upload ended.
enum class UploadStatus {
  Ok,          // parsed; root is the first element
  Malformed,   // the parser stopped: not well-formed XML
  TooDeep,     // elements nested deeper than kMaxUploadDepth
  NoRoot,      // well-formed, but without an element
  NotUtf8,     // a byte that is no UTF-8 text
  NotXmlText,  // a character XML does not allow, raw or as a character reference
};

// The outcome of ParseUpload, with where in the text it was decided.
struct UploadResult {
  UploadStatus status = UploadStatus::NoRoot;
  std::size_t offset = 0;   // byte of the text where reading stopped (not for Ok)
  std::string description;  // what was wrong, for the log line; empty for Ok
  XmlNode* root = nullptr;  // the first element when status is Ok

  explicit operator bool() const { return status == UploadStatus::Ok; }
  // The description and, where it helps, the byte: "expected > at byte 12".
  std::string Message() const;
};

// Parses an upload in place with parse flags 0. The text and every value
// the parse gives (character references translated) must be UTF-8 made of
// characters XML 1.0 allows.
UploadResult ParseUpload(XmlDocument& doc, char* text);

// Reading uploads: the first child element with exactly this name (or,
// with ignoreCase, this name in any letter case); nullptr when absent.
XmlNode* ChildNamed(const XmlNode* parent, const char* name, bool ignoreCase = false);
// The same for several names in one walk over the children: found[i] is
// ChildNamed(parent, names[i], ignoreCase) for each of the count names.
void ChildrenNamed(const XmlNode* parent, const std::string_view* names, std::size_t count,
                   XmlNode** found, bool ignoreCase = false);
// The number at the start of an element's text, read as "%lf" reads it
// (link/NumberReader.h); form None when the element is nullptr.
NumberRead ReadNumber(const XmlNode* element);
