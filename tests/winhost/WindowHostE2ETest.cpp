// Module BurnwiseDlg in winhost.exe: it loads through the host's import
// library, registers its command with the host, and, with no managed
// runtime in the Wine prefix, says so in one log line and otherwise works.
#include <gtest/gtest.h>

#include <string>

#include "testkit/Regex.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

size_t CountLines(const std::vector<std::string>& lines, const std::string& pattern) {
  const Regex re(pattern);
  size_t n = 0;
  for (const auto& l : lines) n += re.Search(l) ? 1 : 0;
  return n;
}

TEST(WindowHostE2E, TheCommandRunsWithoutARuntimeAndTheHostGoesOn) {
  SimProcess sim({"--fast", "--modules", "BurnwiseDlg"});
  ASSERT_TRUE(sim.WaitForLog(
      "^simhost: module BurnwiseDlg loaded \\(build Nov 14 2010\\) API 100830$", 30s))
      << ::testing::PrintToString(sim.LogLines());
  ASSERT_TRUE(sim.Send("cmd"));
  EXPECT_TRUE(sim.WaitForOutput("^command [0-9]+ Burnwise$", 20s));
  for (int i = 0; i < 2; ++i) {
    const size_t from = sim.Output().size();
    ASSERT_TRUE(sim.Send("cmd Burnwise"));
    EXPECT_TRUE(sim.WaitForOutput("^cmd: Burnwise done$", 20s, from)) << i;
  }
  ASSERT_TRUE(sim.Send("step 3"));
  EXPECT_TRUE(sim.WaitForOutput("^step 3: ", 20s));
  EXPECT_EQ(sim.Stop(), 0);

  // The simulation start (opcOpenRenderViewport) and two commands: one line
  // about the missing runtime, and no failure of the module's entry points.
  const auto log = sim.LogLines();
  EXPECT_EQ(CountLines(log, "^BurnwiseDlg: no "), 1u) << ::testing::PrintToString(log);
  EXPECT_EQ(CountLines(log, "^BurnwiseDlg: .* failed"), 0u) << ::testing::PrintToString(log);
  EXPECT_EQ(CountLines(log, "^simhost: module BurnwiseDlg unloaded$"), 1u);
}

}  // namespace
}  // namespace burnwise::test
