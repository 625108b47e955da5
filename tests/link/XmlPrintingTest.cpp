// Printing into the answer buffer gives the printer's own text byte for
// byte, whatever room the buffer had; documents built in reused pool
// blocks are the same documents.
#include <gtest/gtest.h>

#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>
#include <vector>

#include "xml/XmlDocument.h"

namespace {

// The printer with its own character loops, for comparison.
std::string Reference(const XmlDocument& doc) {
  std::string text;
  rapidxml::print(std::back_inserter(text), doc, 0);
  return text;
}

std::string InBuffer(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  const std::size_t n = PrintDocument(doc, buffer, offset);
  EXPECT_GE(buffer.size(), offset + n + 1);
  return std::string(buffer.data() + offset, n);
}

// Every character the printer expands, in texts and in attribute values
// quoted either way, beside plain runs, nesting and empty elements.
void Build(XmlDocument& doc, const std::string& bulk) {
  XmlNode* root = doc.allocate_node(rapidxml::node_element, "root");
  doc.append_node(root);
  for (const char* text : {"plain", "<a> & \"b\" 'c'", "&&<<>>", "", "tail&"}) {
    XmlNode* e = doc.allocate_node(rapidxml::node_element, "t", text);
    e->append_attribute(doc.allocate_attribute("q", "say \"x\" & 'y' <z>"));
    e->append_attribute(doc.allocate_attribute("s", "it's <fine>"));
    root->append_node(e);
  }
  XmlNode* nest = doc.allocate_node(rapidxml::node_element, "nest");
  nest->append_node(doc.allocate_node(rapidxml::node_element, "inner"));
  root->append_node(nest);
  root->append_node(
      doc.allocate_node(rapidxml::node_element, "bulk", doc.allocate_string(bulk.c_str())));
}

TEST(XmlPrinting, TheTextIsThePrintersOwnForEveryRoomAndOffset) {
  XmlDocument doc;
  Build(doc, std::string(3000, 'x') + "<&>");
  const std::string expected = Reference(doc);
  for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{100},
                           expected.size() + 1, expected.size() + 2, std::size_t{32768}}) {
    std::vector<char> buffer(room, '#');
    EXPECT_EQ(InBuffer(doc, buffer, 2), expected) << room;
    if (room > expected.size() + 3) {
      EXPECT_EQ(buffer.size(), room) << "a large buffer keeps its size";
    }
  }
}

TEST(XmlPrinting, DocumentsInReusedPoolBlocksPrintTheSame) {
  // Built twice on one thread: the second takes the blocks the first gave
  // back; a string larger than a block needs a block of its own size.
  std::string first, second;
  for (std::string* out : {&first, &second}) {
    XmlDocument doc;
    ReusePoolBlocks(doc);
    Build(doc, std::string(200000, 'b'));
    XmlNode* root = doc.first_node();
    for (int i = 0; i < 5000; ++i) root->append_node(NumberElement(doc, "n", i * 0.5));
    *out = Reference(doc);
    std::vector<char> buffer(16);
    EXPECT_EQ(InBuffer(doc, buffer, 2), *out);
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find(std::string(200000, 'b')), std::string::npos);
}

}  // namespace
