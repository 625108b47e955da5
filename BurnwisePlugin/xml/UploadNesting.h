// How deep the XML parser will recurse on an upload, found before parsing.
#pragma once

#include <cstddef>

// What a scan found. The parser recurses once per open element, so an
// upload whose deepest nesting is too large is refused before it runs.
struct NestingScan {
  bool within;         // no element stands deeper than the limit
  int deepest;         // deepest element level seen (at most limit + 1)
  std::size_t offset;  // byte of the '<' of the first element too deep
};

// Walks text (NUL-terminated, as the parser gets it with parse flags 0) by
// the parser's own rules for each node kind: the byte order mark, the
// declaration, processing instructions, comments, CDATA, DOCTYPE with its
// bracketed subset, other "<!" nodes, attribute values and texts. Where the
// parser would stop with an error the scan stops too, within the limit: the
// parser fails there before it can go deeper.
NestingScan ScanNesting(const char* text, int limit);
