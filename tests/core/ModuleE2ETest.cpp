// simhost loads the built module from its root, reads and writes the
// module's scenario block, and opens the display mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/SimProcess.h"

namespace {

using burnwise::test::ReadLines;
using burnwise::test::SimProcess;

const std::vector<std::string> kBlock{
    "VESSEL Cargo",
    "MANEUVER 55000.01000000 55000.01100000 \"Earth\" 0.0000000000000000 1.0000000000000000 "
    "0.0000000000000000 25.000000",
    "TARGETS \"ISS\" \"Space Station\" "};

// The default scenario with a block of this module added.
void AddPlanScenario(const std::filesystem::path& root) {
  std::ifstream in(root / "Scenarios" / "default.scn");
  std::ofstream out(root / "Scenarios" / "plan.scn");
  out << in.rdbuf() << "\nBEGIN_Burnwise\n";
  for (const auto& l : kBlock) out << "  " << l << '\n';
  out << "END\n";
}

// The lines of the module's block in a scenario file, indentation removed.
std::vector<std::string> BlockOf(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const auto& l : ReadLines(file)) {
    if (l == "BEGIN_Burnwise") {
      inside = true;
    } else if (inside && l == "END") {
      inside = false;
    } else if (inside) {
      lines.push_back(l.substr(l.find_first_not_of(' ')));
    }
  }
  return lines;
}

SimProcess::Options SimOptions(std::vector<std::string> args) {
  SimProcess::Options o;
  o.args = std::move(args);
  o.env = {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(burnwise::test::FreeTcpPort())}};
  o.prepare = AddPlanScenario;
  return o;
}

TEST(ModuleE2ETest, LoadsFromTheRootAndOpensTheDisplay) {
  SimProcess sim(SimOptions({"--fast", "--modules", "Burnwise"}));
  EXPECT_TRUE(sim.WaitForLog("module Burnwise loaded \\(build Nov 14 2010\\) API 100830"))
      << "log:\n"
      << ::testing::PrintToString(sim.LogLines());
  ASSERT_TRUE(sim.Send("mfd modes"));
  EXPECT_TRUE(sim.WaitForOutput("^mode: Burnwise$"));
  ASSERT_TRUE(sim.Send("mfd open Burnwise"));
  EXPECT_TRUE(sim.WaitForOutput("^mfd open: Burnwise$"));
  ASSERT_TRUE(sim.Send("mfd buttons"));
  EXPECT_TRUE(sim.WaitForOutput("^button 0: AB$"));
  EXPECT_TRUE(sim.WaitForOutput("^button 2: BNK$"));
  EXPECT_TRUE(sim.WaitForOutput("^buttons: 3$"));
  ASSERT_TRUE(sim.Send("mfd press 0"));
  EXPECT_TRUE(sim.WaitForOutput("^mfd press 0: AB: on \\(\"Autoburn\" shown\\)$"));
  ASSERT_TRUE(sim.Send("mfd press 4"));
  EXPECT_TRUE(sim.WaitForOutput("^error: mfd press 4: this display has no button 4"));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(ModuleE2ETest, TheScenarioBlockSurvivesLoadAndSave) {
  SimProcess sim(SimOptions({"--fast", "--modules", "Burnwise", "--scenario", "plan.scn"}));
  const auto saved = sim.Root() / "saved.scn";
  ASSERT_TRUE(sim.Send("step 1"));
  ASSERT_TRUE(sim.Send("save " + saved.string()));
  ASSERT_TRUE(sim.WaitForOutput("^saved: "));
  EXPECT_EQ(BlockOf(saved), kBlock);
  EXPECT_EQ(sim.Stop(), 0);
}

// The module's block left open before the vessel blocks: the block ends at
// the next BEGIN_ (one log line), so the vessel it named still exists and
// is bound; a skipped line is logged as its first 200 bytes.
TEST(ModuleE2ETest, ABlockWithoutEndLosesNoVessel) {
  const std::string huge = "MANEUVER " + std::string(5000, '9');
  SimProcess::Options o = SimOptions({"--fast", "--modules", "Burnwise", "--scenario", "open.scn"});
  o.prepare = [&](const std::filesystem::path& root) {
    std::vector<std::string> lines = ReadLines(root / "Scenarios" / "default.scn");
    std::ofstream out(root / "Scenarios" / "open.scn");
    bool blockWritten = false;
    for (const auto& l : lines) {
      if (!blockWritten && l == "BEGIN_VESSEL Cargo") {
        out << "BEGIN_Burnwise\n  " << kBlock[0] << "\n  " << kBlock[1] << "\n  " << huge << "\n";
        blockWritten = true;
      }
      out << l << '\n';
    }
  };
  SimProcess sim(o);
  EXPECT_TRUE(
      sim.WaitForLog("open.scn:[0-9]+: block BEGIN_Burnwise has no END; it ends before "
                     "this line$"))
      << ::testing::PrintToString(sim.LogLines());
  const std::string skipped =
      "Burnwise Error: scenario line skipped, not a maneuver: " + huge.substr(0, 200);
  EXPECT_TRUE(sim.WaitForLog("^" + skipped + "$"));
  const auto saved = sim.Root() / "saved.scn";
  ASSERT_TRUE(sim.Send("step 1"));
  ASSERT_TRUE(sim.Send("save " + saved.string()));
  ASSERT_TRUE(sim.WaitForOutput("^saved: "));
  const auto savedLines = ReadLines(saved);
  EXPECT_EQ(std::count(savedLines.begin(), savedLines.end(), "BEGIN_VESSEL Cargo"), 1);
  // Cargo existed when the block was read: the module flies it, not the focus.
  EXPECT_EQ(BlockOf(saved), (std::vector<std::string>{kBlock[0], kBlock[1]}));
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
