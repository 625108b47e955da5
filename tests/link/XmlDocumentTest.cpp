// Number text, printed layout, buffer growth and the upload reader of the
// link's XML documents.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "link/XmlDocument.h"

namespace {

std::string Printed(const XmlDocument& doc) {
  std::vector<char> buffer(4);
  const std::size_t n = PrintDocument(doc, buffer, 0);
  return std::string(buffer.data(), n);
}

struct NumberCase {
  double value;
  const char* text;
};

TEST(NumberText, HasSixteenDigitsAndThreeExponentDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {55000.5, "5.5000500000000000e+004"},
      {0.0, "0.0000000000000000e+000"},
      {-1.0, "-1.0000000000000000e+000"},
      {1.5e-5, "1.5000000000000000e-005"},
      {1e100, "1.0000000000000000e+100"},
      {-2.5e-300, "-2.5000000000000000e-300"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {4.9406564584124654e-324, "4.9406564584124654e-324"},
      {inf, "INF"},
      {-inf, "-INF"},
      {std::nan(""), "NaN"},
  };
  for (const NumberCase& c : cases) {
    XmlDocument doc;
    const XmlNode* e = NumberElement(doc, "n", c.value);
    EXPECT_EQ(std::string(e->value(), e->value_size()), c.text) << c.text;
    EXPECT_STREQ(e->name(), "n");
    double back = 0;
    ASSERT_TRUE(ReadNumber(e, back)) << c.text;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(back, c.value) << c.text;  // exact: the text keeps every bit
    }
  }
}

// The C library's own "%.16e" is the truth for the digits; only its
// exponent may have two digits where the wire wants three.
TEST(NumberText, HasTheDigitsOfTheCLibrary) {
  std::mt19937_64 bits(20101114);
  for (int k = 0; k < 200000; ++k) {
    double value;
    const std::uint64_t pattern = bits();
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.16e", value);
    std::string want = expected;
    const std::size_t e = want.find('e');
    while (want.size() - (e + 2) < 3) want.insert(e + 2, "0");
    char text[30];
    const int n = FormatNumber(value, text, sizeof text);
    ASSERT_EQ(std::string(text), want) << "bits " << pattern;
    ASSERT_EQ(n, static_cast<int>(want.size()));
  }
}

TEST(PrintedLayout, EmptyRootIsOneEmptyTagAndTwoLineFeeds) {
  XmlDocument doc;
  doc.append_node(doc.allocate_node(rapidxml::node_element, "ArrayOfString"));
  EXPECT_EQ(Printed(doc), "<ArrayOfString/>\n\n");
}

TEST(PrintedLayout, IndentsByTabsAndEscapesTexts) {
  XmlDocument doc;
  XmlNode* root = doc.allocate_node(rapidxml::node_element, "root");
  root->append_node(IntegerElement(doc, "id", -2147483647 - 1));
  root->append_node(VectorElement(doc, "v", VECTOR3{1, -2, 0.5}));
  root->append_node(doc.allocate_node(rapidxml::node_element, "name", "a&b<c>\"d'"));
  root->append_node(doc.allocate_node(rapidxml::node_element, "empty", ""));
  doc.append_node(root);
  EXPECT_EQ(Printed(doc),
            "<root>\n"
            "\t<id>-2147483648</id>\n"
            "\t<v>\n"
            "\t\t<x>1.0000000000000000e+000</x>\n"
            "\t\t<y>-2.0000000000000000e+000</y>\n"
            "\t\t<z>5.0000000000000000e-001</z>\n"
            "\t</v>\n"
            "\t<name>a&amp;b&lt;c&gt;&quot;d&apos;</name>\n"
            "\t<empty/>\n"
            "</root>\n\n");
}

TEST(PrintDocument, GrowsTheBufferAndKeepsTheCodeBytes) {
  XmlDocument doc;
  XmlNode* root = doc.allocate_node(rapidxml::node_element, "ArrayOfString");
  const std::string name(100, 'n');
  for (int i = 0; i < 1000; ++i) {
    root->append_node(doc.allocate_node(rapidxml::node_element, "string", name.c_str()));
  }
  doc.append_node(root);
  std::vector<char> buffer(32768, 'C');
  const std::size_t n = PrintDocument(doc, buffer, 2);
  const std::string expected = Printed(doc);
  ASSERT_GT(expected.size(), 32768u);
  ASSERT_EQ(n, expected.size());
  ASSERT_GE(buffer.size(), n + 3);  // room for the terminator behind the document
  EXPECT_EQ(buffer[0], 'C');
  EXPECT_EQ(buffer[1], 'C');
  EXPECT_EQ(std::string(buffer.data() + 2, n), expected);
}

std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

struct BadUpload {
  std::string text;
  const char* error;  // part of the error text
};

TEST(ParseUpload, SaysWhatIsWrongWithABadUpload) {
  const BadUpload cases[] = {
      {"", "no root element"},
      {" \n\t ", "no root element"},
      {"<![CDATA[x]]>", "no root element"},
      {"x<a/>", "expected <"},
      {"<a>", "unexpected end of data"},
      {"<a><b></a", "expected >"},
      {"<>", "expected element name"},
      {"<a>&#99999999;</a>", "invalid numeric character entity"},
      {"<a x=\"1></a>", "expected ' or \""},
      {Nested(kMaxUploadDepth + 1, "<a>", "</a>"), "nested deeper than 256"},
      // Tag ends and brackets inside attribute values do not hide depth.
      {Nested(kMaxUploadDepth + 1, "<a x=\"/>\" y='>'>", "</a>"), "nested deeper"},
  };
  for (const BadUpload& c : cases) {
    std::string text = c.text;
    XmlDocument doc;
    std::string error;
    EXPECT_EQ(ParseUpload(doc, text.data(), error), nullptr) << c.text.substr(0, 40);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text.substr(0, 40) << ": " << error;
  }
}

TEST(ParseUpload, ErrorsTellTheByteWhereParsingStopped) {
  std::string text = "<a><b>1</b><c</a>";
  XmlDocument doc;
  std::string error;
  ASSERT_EQ(ParseUpload(doc, text.data(), error), nullptr);
  const std::size_t at = error.find(" at byte ");
  ASSERT_NE(at, std::string::npos) << error;
  const int byte = std::stoi(error.substr(at + 9));
  EXPECT_GT(byte, 11) << error;  // past the good part
  EXPECT_LE(byte, static_cast<int>(text.size())) << error;
}

TEST(ParseUpload, SkipsWhatIsNotAnElement) {
  std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!DOCTYPE x [ <!ELEMENT x ANY> ]>\n"
      "<!-- <deep><deep><deep> -->\n"
      "<ArrayOfString xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><string>a</string></ArrayOfString>";
  XmlDocument doc;
  std::string error;
  const XmlNode* root = ParseUpload(doc, text.data(), error);
  ASSERT_NE(root, nullptr) << error;
  EXPECT_STREQ(root->name(), "ArrayOfString");
  EXPECT_STREQ(root->first_node()->value(), "a");
}

TEST(ParseUpload, TakesTheDeepestAllowedNesting) {
  std::string text = Nested(kMaxUploadDepth, "<a>", "</a>");
  XmlDocument doc;
  std::string error;
  EXPECT_NE(ParseUpload(doc, text.data(), error), nullptr) << error;
}

TEST(ReadNumber, ReadsTheLeadingNumberOfTheText) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {" \n\t55000.5 \n", true, 55000.5},
      {"-1e3xyz", true, -1000.0},
      {"+.5", true, 0.5},
      {"5,25", true, 5.0},
      {"abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
  };
  for (const Case& c : cases) {
    std::string text = "<n>" + c.text + "</n>";
    XmlDocument doc;
    std::string error;
    const XmlNode* n = ParseUpload(doc, text.data(), error);
    ASSERT_NE(n, nullptr) << error;
    double value = -99;
    EXPECT_EQ(ReadNumber(n, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(ChildNamed, MatchesByteForByteUnlessToldToIgnoreCase) {
  std::string text = "<m>text<MjdStart>1</MjdStart><X>2</X><x>3</x><mjdStart>4</mjdStart></m>";
  XmlDocument doc;
  std::string error;
  const XmlNode* m = ParseUpload(doc, text.data(), error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_STREQ(ChildNamed(m, "mjdStart")->value(), "4");
  EXPECT_STREQ(ChildNamed(m, "x")->value(), "3");
  EXPECT_STREQ(ChildNamed(m, "x", true)->value(), "2");  // the first in any case
  EXPECT_EQ(ChildNamed(m, "text"), nullptr);             // texts are no children
  EXPECT_EQ(ChildNamed(m, "mjd"), nullptr);
  EXPECT_EQ(ChildNamed(nullptr, "x"), nullptr);
}

}  // namespace
