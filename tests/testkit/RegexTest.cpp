// The test kit's regular expressions: whole-text matches against matches
// somewhere, the groups of a match (one that took no part is empty), every
// match of a text, replacement with groups, and a pattern that is none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "testkit/Regex.h"

namespace burnwise::test {
namespace {

using ::testing::ElementsAre;
using Groups = Regex::Groups;

struct MatchCase {
  const char* pattern;
  const char* text;
  bool search;  // somewhere in the text
  bool whole;   // the whole text
};

TEST(TestkitRegex, SearchFindsAMatchAnywhereMatchesOnlyTheWholeText) {
  const MatchCase cases[] = {
      {"mjd", "mjd: 55000", true, false},
      {"^mjd: [0-9]+$", "mjd: 55000", true, true},
      {"[0-9]+", "mjd: 55000", true, false},
      {"^error:", "no error: here", false, false},
      {"a|ab", "ab", true, true},  // a whole-text match tries the other branch
      {"", "", true, true},
      {"x", "", false, false},
      {"(^|\n)b: 1\n", "a: 0\nb: 1\n", true, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string("/") + c.pattern + "/ on \"" + c.text + "\"");
    const Regex re(c.pattern);
    EXPECT_EQ(re.Search(c.text), c.search);
    EXPECT_EQ(re.Matches(c.text), c.whole);
    EXPECT_EQ(re.Find(c.text).has_value(), c.search);
    EXPECT_EQ(re.MatchGroups(c.text).has_value(), c.whole);
  }
}

TEST(TestkitRegex, GroupsOfTheFirstMatchAndOfAWholeMatch) {
  const Regex element("<([a-z]+)>([^<]*)</\\1>");
  EXPECT_EQ(element.Find("<a>1</a><b>2</b>"), (Groups{"<a>1</a>", "a", "1"}));
  EXPECT_FALSE(element.MatchGroups("<a>1</a><b>2</b>"));
  EXPECT_EQ(element.MatchGroups("<b></b>"), (Groups{"<b></b>", "b", ""}));

  // A group that took no part in the match is empty, and still counted.
  const Regex sign("^(-)?([0-9]+)$");
  EXPECT_EQ(sign.MatchGroups("42"), (Groups{"42", "", "42"}));
  EXPECT_EQ(sign.MatchGroups("-42"), (Groups{"-42", "-", "42"}));
}

TEST(TestkitRegex, FindAllGivesEveryMatchLeftToRightNoneOverlapping) {
  const Regex window("<s>([^<]+)</s>\\s*<e>([^<]+)</e>");
  EXPECT_THAT(
      window.FindAll("<s>1</s> <e>2</e> junk <s>3</s>\n<e>4</e><s>5</s>"),
      ElementsAre(Groups{"<s>1</s> <e>2</e>", "1", "2"}, Groups{"<s>3</s>\n<e>4</e>", "3", "4"}));
  EXPECT_EQ(Regex("aa").FindAll("aaaaa").size(), 2u);
  EXPECT_TRUE(Regex("x").FindAll("abc").empty());
}

TEST(TestkitRegex, ReplaceChangesEveryMatchAndTakesGroups) {
  EXPECT_EQ(Regex("Earth").Replace("Earth, Earth and Moon", "Vulcan"), "Vulcan, Vulcan and Moon");
  EXPECT_EQ(Regex("([a-z]+)=([0-9]+)").Replace("a=1 b=22", "$2:$1"), "1:a 22:b");
  EXPECT_EQ(Regex("\n<!-- [^>]* -->").Replace("<p>\n<!-- note --></p>", ""), "<p></p>");
  EXPECT_EQ(Regex("x").Replace("abc", "y"), "abc");
}

TEST(TestkitRegex, APatternThatIsNoneThrowsAsTheStandardOneDoes) {
  for (const char* pattern : {"(", "[a-", "a{2,1}", "*"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THROW(Regex{pattern}, std::regex_error);
  }
}

}  // namespace
}  // namespace burnwise::test
