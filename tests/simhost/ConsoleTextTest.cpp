// Texts of the console that stand on their own: the note after a failed
// listen and the "did you mean" of a mistyped command.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/shell/session/ConsoleListenNote.h"
#include "host/shell/session/ConsoleSuggestion.h"

namespace {

using simhost::ListenFailureNote;
using simhost::NearestCommand;

constexpr char kInUse[] =
    "the address is already in use (another simhost, or another program, holds the port)";
constexpr char kWayOut[] =
    "; start simhost with BURNWISE_LISTEN=127.0.0.1:PORT for another port (0 lets the system "
    "pick one) and give burnwise-client the same setting";

// The address is the one the module tried, read from the setting as the
// module reads it; the reason is in words.
TEST(ListenFailureNote, NamesTheAddressTheReasonAndTheWayOut) {
  const struct {
    const char* line;
    const char* setting;
    std::string address, reason;
  } kCases[] = {
      {"Burnwise Error: bind failed with error: 10048", nullptr, "127.0.0.1:39399", kInUse},
      {"Burnwise Error: bind failed with error: 10048", "", "127.0.0.1:39399", kInUse},
      {"Burnwise Error: bind failed with error: 10048", "40000", "127.0.0.1:40000", kInUse},
      {"Burnwise Error: bind failed with error: 10048", ":40000", "127.0.0.1:40000", kInUse},
      {"Burnwise Error: bind failed with error: 10049", "10.9.9.9:5", "10.9.9.9:5",
       "the address is not one of this machine's"},
      {"Burnwise Error: bind failed with error: 10013", "0.0.0.0", "0.0.0.0:39399",
       "access denied (ports below 1024 need the rights to take them)"},
      {"Burnwise Error: bind failed with error: 10055", nullptr, "127.0.0.1:39399",
       "Windows Sockets error 10055"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ListenFailureNote(c.line, c.setting),
              "simhost: the link could not listen on " + c.address + ": " + c.reason + kWayOut)
        << c.line << " " << (c.setting ? c.setting : "(none)");
  }
}

TEST(ListenFailureNote, OtherLinesGetNone) {
  for (const char* line : {"Burnwise: link listening on 127.0.0.1:39399",
                           "Burnwise Error: bind failed with error: ", "bind failed with error: 1",
                           "Burnwise Error: bind failed with error: 10048 and more",
                           "Burnwise Error: getaddrinfo returned: -2"}) {
    EXPECT_EQ(ListenFailureNote(line, nullptr), std::nullopt) << line;
  }
}

TEST(NearestCommand, SuggestsWhatATypingErrorMeant) {
  const std::vector<std::string> kNames = {"cmd",  "delete", "focus", "help",   "mfd",
                                           "quit", "run",    "save",  "sleep",  "status",
                                           "step", "until",  "warp",  "window", "windows"};
  const struct {
    const char* typed;
    std::optional<std::string> meant;
  } kCases[] = {
      {"stauts", "status"},                          // two letters swapped
      {"hlep", "help"},        {"staus", "status"},  // a letter left out
      {"quitt", "quit"},                             // one added
      {"wrap", "warp"},        {"stat", "status"},   // the beginning of one name only
      {"del", "delete"},       {"mdf", "mfd"},
      {"wnidows", "windows"},  {"s", std::nullopt},  // the beginning of several, and far from all
      {"xyzzy", std::nullopt}, {"steep", "sleep"},   // as near to sleep as to step: the first
      {"", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(NearestCommand(c.typed, kNames), c.meant) << c.typed;
}

}  // namespace
