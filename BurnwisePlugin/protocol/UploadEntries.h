// The common walk of the two uploads: a document whose root's children are
// the entries, read one after the other.
#pragma once

#include <string>

#include "xml/XmlDocument.h"

// Parses the upload in place and calls read(entry, index) for each child
// node of its root, in document order, index counting from 1. False, with
// error saying what was wrong, when the text is no such document or as soon
// as read returns false (read sets error then).
template <typename Read>
bool ReadUploadEntries(char* text, std::string& error, Read&& read) {
  XmlDocument doc;
  const UploadResult upload = ParseUpload(doc, text);
  if (!upload) {
    error = upload.Message();
    return false;
  }
  int index = 0;
  for (const XmlNode* child = upload.root->first_node(); child; child = child->next_sibling()) {
    if (!read(*child, ++index)) return false;
  }
  return true;
}
