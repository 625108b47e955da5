// The console's "type": a line typed into a window arrives as one WM_CHAR
// per character and a Return, and a wrong handle or no handle is an error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/shell/session/ConsoleCommands.h"
#include "tests/window-host/WindowFixture.h"

namespace burnwise::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::StartsWith;

std::string Type(const std::string& args) {
  std::ostringstream out;
  EXPECT_TRUE(simhost::RunConsoleCommand("type", args, out));
  return out.str();
}

std::string HandleText(HWND h) {
  std::ostringstream text;
  text << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(h);
  return text.str();
}

TEST_F(WindowTest, TypedLinesArriveCharacterByCharacterWithReturn) {
  const HWND a = MakeWindow(0, 0, 100, 50), b = MakeWindow(0, 0, 100, 50);
  const struct {
    std::string typed;  // after the handle and one blank
    std::string keys;   // the WM_CHAR codes the window gets
  } cases[] = {
      {"burn 100", "burn 100\r"},
      {"  two  blanks ", "  two  blanks \r"},  // kept as typed
      {"", "\r"},
  };
  for (const auto& c : cases) {
    Messages().clear();
    EXPECT_EQ(Type(HandleText(a) + " " + c.typed), "type " + HandleText(a) + ": " +
                                                       std::to_string(c.typed.size()) +
                                                       " characters and Return\n");
    std::vector<WPARAM> expected(c.keys.begin(), c.keys.end()), got;
    for (const Message& m : MessagesOf(a)) {
      EXPECT_EQ(m.msg, WM_CHAR);
      got.push_back(m.wParam);
    }
    EXPECT_THAT(got, ElementsAreArray(expected)) << c.typed;
    EXPECT_TRUE(MessagesOf(b).empty());
  }
  Messages().clear();
  EXPECT_EQ(Type(HandleText(a)), "type " + HandleText(a) + ": 0 characters and Return\n");
  EXPECT_EQ(MessagesOf(a).size(), 1u);
}

TEST_F(WindowTest, TypingNeedsAWindowThatExists) {
  const HWND a = MakeWindow(0, 0, 100, 50);
  const std::string gone = HandleText(a);
  DestroyWindow(a);
  Messages().clear();
  for (const std::string& args : {gone + " burn 1", std::string("0x7 burn"), std::string("")}) {
    EXPECT_THAT(Type(args), StartsWith("error: type")) << args;
  }
  EXPECT_THAT(Type("burn 100"), StartsWith("error: type needs a window handle")) << "no handle";
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace burnwise::test
