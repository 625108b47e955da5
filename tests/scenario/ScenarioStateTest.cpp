// The module's scenario lines, saved and read back through the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/shell/session/ScenarioWorld.h"
#include "scenario/ScenarioState.h"
#include "tests/core/CoreFixture.h"

namespace core_test {
namespace {

using Lines = std::vector<std::string>;

class ScenarioStateTest : public CoreFixture {
 protected:
  Lines Save() { return world_.SaveBlock(opcSaveState); }
  void Load(const Lines& lines) { world_.LoadBlock(opcLoadState, lines); }

  std::vector<ManeuverData> Plan() {
    const auto lock = core_.store.Lock();
    return {core_.store.plan.begin(), core_.store.plan.end()};
  }

  // Log lines that name a skipped maneuver line.
  std::vector<std::string> SkipLines() {
    std::vector<std::string> out;
    for (const auto& l : world_.LogLines()) {
      if (l.find("scenario line skipped") != std::string::npos) out.push_back(l);
    }
    return out;
  }
};

TEST_F(ScenarioStateTest, AnEmptyStoreSavesNothing) { EXPECT_TRUE(Save().empty()); }

TEST_F(ScenarioStateTest, ValuesAreWrittenByteForByte) {
  core_.BindVessel(world_.Interface(other_));
  SetPlan({{55000.125, 55000.126, earth_, {1, 0, 0}, 12.5},
           {55000.123456789, 55001.0, nullptr, {0, -1, 0}, 0.0}});
  SetTargets({"ISS", "Moon"});
  EXPECT_EQ(Save(), (Lines{"VESSEL Other",
                           "MANEUVER 55000.12500000 55000.12600000 \"Earth\" 1.0000000000000000 "
                           "0.0000000000000000 0.0000000000000000 12.500000",
                           "MANEUVER 55000.12345679 55001.00000000 \"\" 0.0000000000000000 "
                           "-1.0000000000000000 0.0000000000000000 0.000000",
                           "TARGETS \"ISS\" \"Moon\" "}));
}

TEST_F(ScenarioStateTest, SaveThenLoadGivesTheSameStore) {
  core_.BindVessel(world_.Interface(other_));
  SetPlan({{55000.123456789, 55000.2, earth_, {0.6, 0.8, 0}, 3.25},
           {55000.3, 55000.4, nullptr, {0, 0, -1}, 1e6},
           {1e300, 1e300, earth_, {1e-17, -0.5, 2}, -7}});  // a value far past 255 characters
  std::vector<std::string> targets{"ISS", "Space Station", ""};
  for (int i = 0; i < 40; ++i) targets.push_back("Target number " + std::to_string(i));
  SetTargets(targets);
  const Lines saved = Save();
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_GT(saved[3].size(), 255u);
  EXPECT_GT(saved[4].size(), 255u);

  world_.StartSimulation();  // a fresh run: nothing of the store is left
  world_.EndSimulation();
  ASSERT_TRUE(Plan().empty());
  Load(saved);

  EXPECT_EQ(core_.vesselHandle, other_);
  EXPECT_EQ(core_.vessel, world_.Interface(other_));
  EXPECT_EQ(Targets(), targets);
  const auto plan = Plan();
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].mjdStart, 55000.12345679);  // 8 decimals
  EXPECT_EQ(plan[0].mjdEnd, 55000.2);
  EXPECT_EQ(plan[0].refBody, earth_);
  EXPECT_EQ(plan[0].thrustDir.x, 0.6);
  EXPECT_EQ(plan[0].thrustDir.y, 0.8);
  EXPECT_EQ(plan[0].deltaV, 3.25);
  EXPECT_EQ(plan[1].refBody, nullptr);
  EXPECT_EQ(plan[1].thrustDir.z, -1.0);
  EXPECT_EQ(plan[1].deltaV, 1e6);
  EXPECT_DOUBLE_EQ(plan[2].mjdStart, 1e300);
  EXPECT_EQ(plan[2].thrustDir.x, 0.0);  // 16 decimals
  EXPECT_EQ(plan[2].thrustDir.z, 2.0);
  EXPECT_EQ(Save(), saved);
  EXPECT_TRUE(SkipLines().empty());
}

// How the lines of a block bind the controlled vessel. Before the load the
// vessel "Other" is bound; "Probe" has the focus.
struct VesselCase {
  const char* line;
  const char* bound;  // name of the vessel bound after the load
};

void PrintTo(const VesselCase& c, std::ostream* os) { *os << c.line; }

class VesselLineTest : public ScenarioStateTest,
                       public ::testing::WithParamInterface<VesselCase> {};

TEST_P(VesselLineTest, BindsTheNamedOrTheFocusVessel) {
  core_.BindVessel(world_.Interface(other_));
  Load({GetParam().line});
  const OBJHANDLE expected = world_.VesselHandle(GetParam().bound);
  EXPECT_EQ(core_.vesselHandle, expected);
  EXPECT_EQ(core_.vessel, world_.Interface(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, VesselLineTest,
    ::testing::Values(VesselCase{"VESSEL Probe", "Probe"}, VesselCase{"VESSEL Nobody", "Probe"},
                      VesselCase{"VESSEL", "Probe"},  // empty value
                      VesselCase{"VESSEL other", "Probe"},
                      // prefix: "VESSELS" counts as the key
                      VesselCase{"VESSELS Other", "Probe"}, VesselCase{"VESSELSOther", "Other"},
                      // case-sensitive: not a VESSEL line
                      VesselCase{"vessel Probe", "Other"}, VesselCase{"VESSE Probe", "Other"}));

struct TargetsCase {
  const char* line;
  std::vector<std::string> names;
};

void PrintTo(const TargetsCase& c, std::ostream* os) { *os << c.line; }

class TargetsLineTest : public ScenarioStateTest,
                        public ::testing::WithParamInterface<TargetsCase> {};

TEST_P(TargetsLineTest, ReadsTheQuotedNames) {
  SetTargets({"Old"});
  Load({GetParam().line});
  EXPECT_EQ(Targets(), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TargetsLineTest,
    ::testing::Values(
        TargetsCase{"TARGETS \"ISS\" \"Moon\" ", {"ISS", "Moon"}},
        TargetsCase{"TARGETS \"Space Station\" ", {"Space Station"}},
        TargetsCase{"TARGETS \"ISS\" \"Moon\" \"Mars", {"ISS", "Moon"}},  // unmatched quote
        TargetsCase{"TARGETS \"", {}},
        TargetsCase{"TARGETS x\"A\"y  \"B\"z", {"A", "B"}},  // text outside quotes ignored
        TargetsCase{"TARGETS \"\" \"\" ", {"", ""}}, TargetsCase{"TARGETS", {}},
        TargetsCase{"TARGETSX \"A\" ", {"A"}},  // prefix
        TargetsCase{"targets \"A\" ", {"Old"}},
        // A name with quotes in it, saved as it is, splits on load: its
        // first inner quote closes it early, and its rest pairs up anew.
        TargetsCase{"TARGETS \"Say \"Hi\"\" \"Moon\" ", {"Say ", "", "Moon"}},
        // Names an earlier file may hold that "06" could not send back as
        // XML are left out; the rest are read.
        TargetsCase{"TARGETS \"\xEF\xBF\xBE\" \"ISS\" \"a\x1B[2J\" \"\xFF\" \"Zo\xC3\xAB\" ",
                    {"ISS", "Zo\xC3\xAB"}}));

TEST_F(ScenarioStateTest, ANameXmlDoesNotAllowIsLeftOutOfTheTargetsWithALine) {
  Load({"TARGETS \"ISS\" \"\xEF\xBF\xBF\" \"Moon\" "});
  EXPECT_EQ(Targets(), (Lines{"ISS", "Moon"}));
  EXPECT_EQ(world_.LogLines(),
            Lines{"Burnwise Error: target 2 of the scenario left out: its name is no text XML "
                  "allows"});
}

// A quote would cut its name short on load and shift every name after it
// (13 names came back as 15): the name is left out, the rest read back.
TEST_F(ScenarioStateTest, ANameWithAQuoteIsLeftOutAndTheRestReadBack) {
  const std::string longName(14000, 'L');
  const Lines names{"Say \"Hi\"", "Moon", "\"", longName, "a\" \"INJECT", "Earth"};
  SetTargets(names);
  const Lines saved = Save();
  EXPECT_EQ(saved, Lines{"TARGETS \"Moon\" \"" + longName + "\" \"Earth\" "});
  const Lines lines{
      "Burnwise Error: target 1 left out of the scenario: its name holds a double quote",
      "Burnwise Error: target 3 left out of the scenario: its name holds a double quote",
      "Burnwise Error: target 5 left out of the scenario: its name holds a double quote"};
  EXPECT_EQ(world_.LogLines(), lines);
  Load(saved);
  EXPECT_EQ(Targets(), (Lines{"Moon", longName, "Earth"}));
}

TEST_F(ScenarioStateTest, ABlockWithoutTargetsKeepsThemAndAlwaysClearsThePlan) {
  SetPlan({Burn(600, 60), Burn(900, 60)});
  SetTargets({"ISS"});
  Load({"MANEUVER 60000.5 60000.6 \"Earth\" 0 1 0 5"});
  EXPECT_EQ(Targets(), Lines{"ISS"});
  ASSERT_EQ(Plan().size(), 1u);
  EXPECT_EQ(Plan()[0].mjdStart, 60000.5);
  Load({});
  EXPECT_TRUE(Plan().empty());
  EXPECT_EQ(core_.store.currentManeuver, nullptr);
}

// Lines that are no maneuver are skipped whole, with their first 200 bytes
// in the log; the lines around them load in file order.
TEST_F(ScenarioStateTest, BadManeuverLinesAreSkippedWhole) {
  const std::string longName(60, 'N');
  const std::string huge(100000, '7');
  const Lines bad{
      "MANEUVER", "MANEUVER garbage",
      "MANEUVER 1 2 Earth 0 1 0 5",                 // no quotes
      "MANEUVER 1 2 \"Earth\" 0 1",                 // fields missing
      "MANEUVER 1 2 \"Earth 0 1 0 5",               // no closing quote
      "MANEUVER 1 2 \"" + longName + "\" 0 1 0 5",  // no body name is that long
      "MANEUVER " + huge, "MANEUVER 1 \"Earth\" 0 1 0 5 6",
      // Numbers a plan from the link could not hold: the engine
      // would run from the start with -inf to inf.
      "MANEUVER nan nan \"Earth\" nan nan nan nan", "MANEUVER -inf inf \"Earth\" 0 1 0 5",
      "MANEUVER 1 2 \"Earth\" 0 INFINITY 0 5", "MANEUVER 0x1p16 0x1.ap16 \"Earth\" 0x1 0 0 0x10",
      "MANEUVER 1 2 \"Earth\" 0 0x1 0 5", "MANEUVER 1e999 -1e999 \"Earth\" 1e999 0 0 -1e999",
      "MANEUVER 1 2 \"Earth\" 0 1 0 1e309"};
  Lines block{"MANEUVER 10 11 \"Earth\" 0 1 0 1"};
  block.insert(block.end(), bad.begin(), bad.end());
  block.push_back("MANEUVERS 20 21 \"Mars\" 0 0 1 2");  // prefix; unknown body
  block.push_back("MANEUVER 30 31 \"\" 1 0 0 3 trailing text");
  Load(block);

  const auto plan = Plan();
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].mjdStart, 10);
  EXPECT_EQ(plan[0].refBody, earth_);
  EXPECT_EQ(plan[1].mjdStart, 20);
  EXPECT_EQ(plan[1].refBody, nullptr);
  EXPECT_EQ(plan[1].deltaV, 2);
  EXPECT_EQ(plan[2].mjdEnd, 31);
  EXPECT_EQ(plan[2].refBody, nullptr);
  EXPECT_EQ(plan[2].deltaV, 3);

  const auto logged = SkipLines();
  ASSERT_EQ(logged.size(), bad.size());
  const std::string prefix = "Burnwise Error: scenario line skipped, not a maneuver: ";
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(logged[i], prefix + bad[i].substr(0, 200)) << logged[i].substr(0, 80);
  }
}

// Names that reached the store by any road may hold line breaks; saved as
// they are, a host that writes values as given would write the lines they
// carry. The saved file is kept in the test's temporary folder.
TEST_F(ScenarioStateTest, HostileTargetNamesWriteNoLinesIntoTheFile) {
  core_.BindVessel(world_.Interface(other_));
  SetPlan({Burn(600, 60)});
  const std::string evil =
      "x\" \nEND\nBEGIN_VESSEL Evil\n  CLASS Corvette\nEND\nBEGIN_Burnwise\n  TARGETS \"";
  SetTargets({"ISS", evil, "Moon", "cr\rBEGIN_FOCUS", std::string("nul\0END", 7), "Mars"});

  simhost::ScenarioData data = simhost::CaptureScenario(world_.State(), "Sol.sys");
  // The fixture's ships are built without a class file; the file needs one.
  for (auto& v : data.vessels) v.className = "Corvette";
  data.moduleBlocks.push_back({"Burnwise", Save()});
  const auto path = std::filesystem::path(::testing::TempDir()) / "hostile-targets.scn";
  ASSERT_TRUE(simhost::WriteScenarioFile(path.string(), data));

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Lines fileLines;
  for (std::string l; std::getline(text, l);) fileLines.push_back(l);
  const auto count = [&](const std::string& prefix) {
    return std::count_if(fileLines.begin(), fileLines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("BEGIN_"), 5);  // environment, focus, two vessels, the module
  EXPECT_EQ(count("END"), 5);
  EXPECT_EQ(count("BEGIN_VESSEL "), 2);

  std::vector<simhost::LoadProblem> problems;
  const auto read = simhost::ReadScenarioFile(
      path.string(), [&](const simhost::LoadProblem& p) { problems.push_back(p); });
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(read->vessels.size(), 2u);
  EXPECT_EQ(read->vessels[0].name, "Probe");
  EXPECT_EQ(read->vessels[1].name, "Other");
  EXPECT_EQ(read->focus, "Probe");
  ASSERT_EQ(read->moduleBlocks.size(), 1u);
  EXPECT_EQ(read->moduleBlocks[0].module, "Burnwise");
  ASSERT_EQ(read->moduleBlocks[0].lines.size(), 3u);
  EXPECT_EQ(read->moduleBlocks[0].lines[0], "VESSEL Other");
  EXPECT_EQ(read->moduleBlocks[0].lines[2], "TARGETS \"ISS\" \"Moon\" \"Mars\" ");

  Lines leftOut;
  for (const auto& l : world_.LogLines()) {
    if (l.find("left out of the scenario") != std::string::npos) leftOut.push_back(l);
  }
  EXPECT_EQ(leftOut,
            (Lines{"Burnwise Error: target 2 left out of the scenario: its name holds a line break",
                   "Burnwise Error: target 4 left out of the scenario: its name holds a line break",
                   "Burnwise Error: target 5 left out of the scenario: its name holds a line "
                   "break"}));

  Load(read->moduleBlocks[0].lines);
  EXPECT_EQ(Targets(), (Lines{"ISS", "Moon", "Mars"}));
  EXPECT_EQ(Plan().size(), 1u);
}

// The same holds for what the host names: a value with a line break is
// never written, whichever line it would be.
TEST_F(ScenarioStateTest, AHostNameWithALineBreakLeavesItsLineOut) {
  simhost::BodySpec odd;
  odd.name = "Odd\nBEGIN_VESSEL X";
  odd.mass = 1e20;
  odd.radius = 1e5;
  odd.pos = {1e9, 0, 0};
  const OBJHANDLE body = world_.AddBody(odd);
  ASSERT_NE(body, nullptr);
  SetPlan({{55000.1, 55000.2, body, {0, 1, 0}, 1.0}, Burn(600, 60)});
  const Lines saved = Save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].rfind("MANEUVER ", 0), 0u);
  EXPECT_EQ(saved[0].find('\n'), std::string::npos);
  EXPECT_EQ(world_.LogLines(),
            Lines{"Burnwise Error: scenario line MANEUVER left out: its value holds a line break"});
}

TEST_F(ScenarioStateTest, EveryNameLeftOutStillSavesTheLine) {
  SetTargets({"a\nb"});
  EXPECT_EQ(Save(), Lines{"TARGETS"});
}

TEST(ParseManeuverLineTest, ReadsTheSavedFormat) {
  simhost::TestWorld world;  // no bodies: every name is unknown
  const auto r = ParseManeuverLine(
      "55000.12500000 55000.12600000 \"Earth\" 1.0000000000000000 -0.5 2e-3 12.500000");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->mjdStart, 55000.125);
  EXPECT_EQ(r->mjdEnd, 55000.126);
  EXPECT_EQ(r->refBody, nullptr);
  EXPECT_EQ(r->thrustDir.x, 1.0);
  EXPECT_EQ(r->thrustDir.y, -0.5);
  EXPECT_EQ(r->thrustDir.z, 2e-3);
  EXPECT_EQ(r->deltaV, 12.5);
  EXPECT_FALSE(ParseManeuverLine(nullptr).has_value());
  EXPECT_FALSE(ParseManeuverLine("").has_value());
}

}  // namespace
}  // namespace core_test
