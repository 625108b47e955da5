// Number text, printed layout, buffer growth and the upload reader of the
// link's XML documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testkit/SmallStack.h"
#include "xml/UploadNesting.h"
#include "xml/XmlDocument.h"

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
    const NumberRead read = ReadNumber(e);
    ASSERT_NE(read.form, NumberForm::None) << c.text;
    const double back = read.value;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(back, c.value) << c.text;  // exact: the text keeps every bit
    }
  }
}

// The C library's own "%.16e" is the truth for the digits; only its
// exponent may have two digits where the wire wants three.
std::string LibraryText(double value) {
  char expected[40];
  std::snprintf(expected, sizeof expected, "%.16e", value);
  const std::string text = expected;
  const std::size_t digits = text.find('e') + 2;  // after the exponent's sign
  const std::size_t width = text.size() - digits;
  return text.substr(0, digits) + std::string(width < 3 ? 3 - width : 0, '0') + text.substr(digits);
}

// Both conversions give the library's text, and it reads back as the very
// double it came from.
void ExpectLibraryText(double value) {
  const std::string want = LibraryText(value);
  char text[30];
  const int n = FormatNumber(value, text, sizeof text);
  ASSERT_EQ(std::string(text), want) << "value " << want;
  ASSERT_EQ(n, static_cast<int>(want.size()));
  char exact[30];
  ASSERT_EQ(FormatNumberExact(value, exact, sizeof exact), n);
  ASSERT_STREQ(exact, text);
  const NumberRead back = ReadNumberText(text, static_cast<std::size_t>(n));
  ASSERT_EQ(back.form, NumberForm::Decimal) << text;
  ASSERT_EQ(std::memcmp(&back.value, &value, sizeof value), 0) << text;
}

double FromBits(std::uint64_t pattern) {
  double value;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

TEST(NumberText, HasTheDigitsOfTheCLibrary) {
  std::mt19937_64 bits(20101114);
  for (int k = 0; k < 200000; ++k) {
    const double value = FromBits(bits());
    if (!std::isfinite(value)) continue;
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(value));
  }
}

// Ids and counts: the digits of "%i" with their NUL, the extremes and every
// digit count among them, and random values.
TEST(NumberText, IntegersAreThoseOfTheCLibrary) {
  std::vector<std::int32_t> values{0,          1,          -1,         9,
                                   10,         -10,        99,         100,
                                   999999999,  1000000000, 2147483647, -2147483647 - 1,
                                   -999999999, -1000000000};
  std::mt19937 bits(26);
  for (int k = 0; k < 10000; ++k) values.push_back(static_cast<std::int32_t>(bits()));
  for (const std::int32_t value : values) {
    char expected[kIntegerTextSize];
    const int expectedLength =
        std::snprintf(expected, sizeof expected, "%i", static_cast<int>(value));
    char text[kIntegerTextSize + 1];
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(expectedLength, FormatInteger(value, text, kIntegerTextSize)) << value;
    ASSERT_STREQ(expected, text) << value;
  }
}

// Where the rounding is hardest: values whose decimal expansion ends at or
// just after the 17th digit (ties are rounded to even), the neighbours of
// every power of ten (the digits carry into the next exponent), the ends
// of the subnormal range and the values an orbit's numbers are made of.
TEST(NumberText, HasTheLibraryDigitsWhereTheRoundingIsHardest) {
  // Short mantissas times powers of two: exact decimal expansions of 17 to
  // 19 digits, halfway cases among them (1 + 2^-17 is 1.00000762939453125).
  for (std::uint64_t m = 1; m < 4096; m += 2) {
    for (int e = -80; e <= 80; ++e) {
      ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(std::ldexp(static_cast<double>(m), e)));
      ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(std::ldexp(1.0 + std::ldexp(m, -40), e)));
    }
  }
  ASSERT_EQ(LibraryText(1.0 + std::ldexp(1.0, -17)), "1.0000076293945312e+000");
  for (int e = -323; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    double below = p, above = p;
    for (int step = 0; step < 4; ++step) {
      ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(below));
      ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(above));
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, DBL_MAX);
    }
    // 9.99999999999999995 and its neighbours round up into the next power.
    const double nearlyNext = p * 9.99999999999999995;
    if (std::isfinite(nearlyNext)) {
      ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(nearlyNext));
    }
  }
  for (std::uint64_t low = 0; low < 2000; ++low) {
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(FromBits(low)));  // subnormals
    ASSERT_NO_FATAL_FAILURE(
        ExpectLibraryText(FromBits(0x0010000000000000ULL + low)));  // smallest normals
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(FromBits(0x7FEFFFFFFFFFFFFFULL - low)));  // largest
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(-FromBits(0x000FFFFFFFFFFFFFULL - low)));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(-0.0));
  std::mt19937_64 random(1969);
  std::uniform_real_distribution<double> orbit(-1e12, 1e12), angle(-7.0, 7.0);
  for (int k = 0; k < 100000; ++k) {
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(orbit(random)));
    ASSERT_NO_FATAL_FAILURE(ExpectLibraryText(angle(random)));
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
  UploadStatus status;
  std::size_t offset;  // byte where reading stopped
  const char* error;   // part of the description
};

TEST(ParseUpload, SaysWhatIsWrongWithABadUploadAndWhere) {
  const std::string deepTag = "<a x=\"/>\" y='>'>";
  const BadUpload cases[] = {
      {"", UploadStatus::NoRoot, 0, "no root element"},
      {" \n\t ", UploadStatus::NoRoot, 4, "no root element"},
      {"<![CDATA[x]]>", UploadStatus::NoRoot, 13, "no root element"},
      {"x<a/>", UploadStatus::Malformed, 0, "expected <"},
      {"<a>", UploadStatus::Malformed, 3, "unexpected end of data"},
      {"<a><b></a", UploadStatus::Malformed, 9, "expected >"},
      {"<>", UploadStatus::Malformed, 1, "expected element name"},
      {"<a>&#99999999;</a>", UploadStatus::NotXmlText, 3, "reference beyond U+10FFFF"},
      // Characters XML does not allow, raw and as references. The parser
      // adds up a reference's digits in an unsigned long: on 32-bit builds
      // the first three would wrap to "A", "A" and U+FFFE.
      {"<a>&#x100000041;</a>", UploadStatus::NotXmlText, 3, "reference beyond U+10FFFF"},
      {"<a>&#4294967361;</a>", UploadStatus::NotXmlText, 3, "reference beyond U+10FFFF"},
      {"<a b='&#x10000FFFE;'/>", UploadStatus::NotXmlText, 6, "reference beyond U+10FFFF"},
      {"<a>&#x110000;</a>", UploadStatus::NotXmlText, 3, "reference beyond U+10FFFF"},
      {"<a>&#1114112;</a>", UploadStatus::NotXmlText, 3, "reference beyond U+10FFFF"},
      {"<a>&#x10000000000000041;</a>", UploadStatus::NotXmlText, 3, "reference beyond U+10FFFF"},
      {"<a>x\xEF\xBF\xBE</a>", UploadStatus::NotXmlText, 4, "a character XML does not allow"},
      {"<a>\xEF\xBF\xBF</a>", UploadStatus::NotXmlText, 3, "a character XML does not allow"},
      {"<a>\x01</a>", UploadStatus::NotXmlText, 3, "a character XML does not allow"},
      {"<a\x1B/>", UploadStatus::NotXmlText, 2, "a character XML does not allow"},
      {"<r>0123456789\x7F\x1F</r>", UploadStatus::NotXmlText, 14, "XML does not allow"},
      {"<a>&#xFFFE;</a>", UploadStatus::NotXmlText, 3, "to a character XML does not allow"},
      {"<a>&#65535;</a>", UploadStatus::NotXmlText, 3, "to a character XML does not allow"},
      {"<a>&#x1B;]0;x&#7;</a>", UploadStatus::NotXmlText, 3, "to a character XML does not allow"},
      {"<a b='&#0;'/>", UploadStatus::NotXmlText, 6, "to a character XML does not allow"},
      {"<a>&#;</a>", UploadStatus::NotXmlText, 3, "to a character XML does not allow"},
      {"<a>&#xDFFF;</a>", UploadStatus::NotXmlText, 3, "a character reference that is not UTF-8"},
      {"<a x=\"1></a>", UploadStatus::Malformed, 12, "expected ' or \""},
      {Nested(kMaxUploadDepth + 1, "<a>", "</a>"), UploadStatus::TooDeep, 3 * kMaxUploadDepth,
       "nested deeper than 256"},
      // Tag ends and brackets inside attribute values do not hide depth.
      {Nested(kMaxUploadDepth + 1, deepTag, "</a>"), UploadStatus::TooDeep,
       deepTag.size() * kMaxUploadDepth, "nested deeper"},
  };
  for (const BadUpload& c : cases) {
    std::string text = c.text;
    XmlDocument doc;
    const UploadResult result = ParseUpload(doc, text.data());
    const std::string shown = c.text.substr(0, 40);
    EXPECT_FALSE(result) << shown;
    EXPECT_EQ(result.root, nullptr) << shown;
    EXPECT_EQ(result.status, c.status) << shown << ": " << result.Message();
    EXPECT_EQ(result.offset, c.offset) << shown << ": " << result.Message();
    EXPECT_NE(result.description.find(c.error), std::string::npos)
        << shown << ": " << result.description;
  }
}

TEST(ParseUpload, MessageTellsTheByteOfAParseError) {
  std::string text = "<a><b>1</b><c</a>";
  XmlDocument doc;
  const UploadResult result = ParseUpload(doc, text.data());
  EXPECT_EQ(result.Message(), "expected > at byte 15");  // "c<" is a name to the parser
}

TEST(ParseUpload, SkipsWhatIsNotAnElement) {
  std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!DOCTYPE x [ <!ELEMENT x ANY> ]>\n"
      "<!-- <deep><deep><deep> -->\n"
      "<ArrayOfString xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><string>a</string></ArrayOfString>";
  XmlDocument doc;
  const UploadResult result = ParseUpload(doc, text.data());
  ASSERT_TRUE(result) << result.Message();
  EXPECT_STREQ(result.root->name(), "ArrayOfString");
  EXPECT_STREQ(result.root->first_node()->value(), "a");
}

// The edges of what XML allows, raw and as references, are text.
TEST(ParseUpload, KeepsEveryCharacterXmlAllows) {
  struct Case {
    std::string text;
    std::string value;
  };
  const Case cases[] = {
      {"<a>\t\n\r&#9;&#xA;&#13;</a>", "\t\n\r\t\n\r"},
      {"<a> ~\x7F&#x20;&#127;</a>", " ~\x7F \x7F"},
      {"<a>\xED\x9F\xBF&#xD7FF;\xEE\x80\x80&#xE000;</a>",
       "\xED\x9F\xBF\xED\x9F\xBF\xEE\x80\x80\xEE\x80\x80"},
      {"<a>\xEF\xBF\xBD&#xFFFD;\xEF\xBE\xBF</a>", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBE\xBF"},
      {"<a>&#x10000;&#x10FFFF;&#1114111;&#x0000010FFFF;</a>",
       "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF"},
      // Hexadecimal letters count as digits in a decimal reference too.
      {"<a>&#6a;</a>", "F"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    XmlDocument doc;
    const UploadResult result = ParseUpload(doc, text.data());
    ASSERT_TRUE(result) << c.text << ": " << result.Message();
    EXPECT_EQ(std::string(result.root->value(), result.root->value_size()), c.value) << c.text;
  }
}

TEST(ParseUpload, TakesTheDeepestAllowedNesting) {
  std::string text = Nested(kMaxUploadDepth, "<a>", "</a>");
  XmlDocument doc;
  bool parsed = false;
  ASSERT_TRUE(burnwise::test::RunOnSmallStack(
      [&] { parsed = static_cast<bool>(ParseUpload(doc, text.data())); }));
  EXPECT_TRUE(parsed);
}

// Every kind of node the parser steps over, placed before or around 5,320
// open elements (what a 16000-byte message holds). Where the parser would
// recurse into them the upload must be refused before it parses; where they
// are inside a node that holds no element it must parse. The parse runs on
// a small stack, so a nesting that slipped through crashes here.
TEST(ParseUpload, NoNodeKindHidesNestingFromTheDepthCheck) {
  const std::string deep = Nested(5320, "<a>", "");
  const struct {
    const char* name;
    std::string text;
    bool refused;
  } cases[] = {
      {"unknown <! with a quote", "<!x \">" + deep, true},
      {"unknown <! with a bracket", "<![x[ \">" + deep, true},
      {"<!- that is no comment", "<!-x '>" + deep, true},
      {"DOCTYPE whose quote is no quote", "<!DOCTYPE x '>" + deep, true},
      {"DOCTYPE whose bracket closes inside quotes", "<!DOCTYPE x [\"]>" + deep + "\"]>", true},
      {"DOCTYPE without white space is unknown", "<!DOCTYPEx [>" + deep, true},
      {"declaration with a quote", "<?xml version=\"1.0 ?>" + deep, true},
      {"PI with a bracket", "<?pi [ ?>" + deep, true},
      {"comment with a quote", "<!-- \" -->" + deep, true},
      {"CDATA with a quote inside an element", "<r><![CDATA[ \" ]]>" + deep, true},
      {"attribute value with a tag end", "<r x='>' y=\"/>\">" + deep, true},
      {"text with quotes and tag ends", "<r>\"'>]]>?>-->" + deep, true},
      {"closing tag with white space", "<r></r >" + deep, true},
      {"byte order mark", "\xEF\xBB\xBF" + deep, true},
      {"inside a comment", "<!--" + deep + "--><r/>", false},
      {"inside CDATA", "<r><![CDATA[" + deep + "]]></r>", false},
      {"inside a PI", "<?pi " + deep + "?><r/>", false},
      {"inside a declaration", "<?xml " + deep + "?><r/>", false},
      {"inside a DOCTYPE subset", "<!DOCTYPE r [" + deep + "]><r/>", false},
      {"inside an attribute value", "<r x=\"" + deep + "\"/>", false},
      {"self-closed elements", "<r>" + Nested(5320, "<a/>", "") + "</r>", false},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    XmlDocument doc;
    UploadResult result;
    ASSERT_TRUE(burnwise::test::RunOnSmallStack([&] { result = ParseUpload(doc, text.data()); }))
        << c.name;
    if (c.refused) {
      EXPECT_EQ(result.status, UploadStatus::TooDeep) << c.name << ": " << result.Message();
    } else {
      EXPECT_TRUE(result) << c.name << ": " << result.Message();
    }
  }
}

int TreeDepth(const XmlNode* node) {
  int deepest = 0;
  for (const XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_element) deepest = std::max(deepest, TreeDepth(child));
  }
  return node->type() == rapidxml::node_element ? deepest + 1 : deepest;
}

// Random texts from pieces of every node kind: wherever the parser
// accepts one, the scan found exactly the depth of the parsed tree.
TEST(ScanNesting, FindsTheDepthTheParserBuilds) {
  const char* pieces[] = {
      "<a>",       "</a>", "<b/>", "<c x='>'>", "</c >",  "<!x \">",       "<!-- ", " -->",
      "<![CDATA[", "]]>",  "<?p ", "?>",        "<?xml ", "<!DOCTYPE d [", "]",     "[",
      "\"",        "'",    ">",    "text",      " ",      "&amp;",         "<!-y>", "<e\ty=\"1\">"};
  std::mt19937 pick(311);
  int parsed = 0;
  for (int k = 0; k < 200000; ++k) {
    std::string text;
    const int count = 1 + static_cast<int>(pick() % 24);
    for (int i = 0; i < count; ++i) text += pieces[pick() % std::size(pieces)];
    const NestingScan scan = ScanNesting(text.c_str(), 1000);
    XmlDocument doc;
    try {
      doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
      continue;
    }
    ++parsed;
    ASSERT_EQ(scan.deepest, TreeDepth(&doc)) << text;
  }
  EXPECT_GT(parsed, 1000);  // the pieces make enough good documents to tell
}

TEST(ReadNumber, ReadsTheLeadingNumberOfAnElementsText) {
  std::string text = "<m><a> \n\t55000.5 \n</a><b>5,25</b><c>abc</c><d/></m>";
  XmlDocument doc;
  const UploadResult parsed = ParseUpload(doc, text.data());
  ASSERT_TRUE(parsed) << parsed.Message();
  EXPECT_EQ(ReadNumber(ChildNamed(parsed.root, "a")).value, 55000.5);
  EXPECT_EQ(ReadNumber(ChildNamed(parsed.root, "b")).value, 5.0);
  EXPECT_EQ(ReadNumber(ChildNamed(parsed.root, "c")).form, NumberForm::None);
  EXPECT_EQ(ReadNumber(ChildNamed(parsed.root, "d")).form, NumberForm::None);
  EXPECT_EQ(ReadNumberText("1\0"
                           "2",
                           3)
                .value,
            1.0);  // a NUL ends the text
  EXPECT_EQ(ReadNumber(nullptr).form, NumberForm::None);
}

TEST(ChildNamed, MatchesByteForByteUnlessToldToIgnoreCase) {
  std::string text = "<m>text<MjdStart>1</MjdStart><X>2</X><x>3</x><mjdStart>4</mjdStart></m>";
  XmlDocument doc;
  const UploadResult parsed = ParseUpload(doc, text.data());
  ASSERT_TRUE(parsed) << parsed.Message();
  const XmlNode* m = parsed.root;
  EXPECT_STREQ(ChildNamed(m, "mjdStart")->value(), "4");
  EXPECT_STREQ(ChildNamed(m, "x")->value(), "3");
  EXPECT_STREQ(ChildNamed(m, "x", true)->value(), "2");  // the first in any case
  EXPECT_EQ(ChildNamed(m, "text"), nullptr);             // texts are no children
  EXPECT_EQ(ChildNamed(m, "mjd"), nullptr);
  EXPECT_EQ(ChildNamed(nullptr, "x"), nullptr);
}

}  // namespace
