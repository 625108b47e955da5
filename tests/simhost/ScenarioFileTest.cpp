// Scenario files: parsing, bad lines with file and line, writing back, and
// the module-block handles behind oapiReadScenario_nextline and
// oapiWriteScenario_string.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/session/ScenarioFile.h"
#include "host/shell/testapi/TestWorld.h"

namespace {

// The host's declarations take texts as char*; it only reads them.
char* Text(const char* text) { return const_cast<char*>(text); }

using simhost::LoadProblem;
using simhost::ParseScenario;
using simhost::ScenarioData;

// Covers a description, environment, focus, two vessels and one module block in a single text that
// parses without reports. The spaces in "Red One" and "Blue Pod" and the blank after "Moon"
// matter: they check that names run to the end of the line and that a module's line is kept to its
// last character.
const char kScenario[] =
    "BEGIN_DESC\n"
    "two ships\n"
    "END\n"
    "BEGIN_ENVIRONMENT\n"
    "  SYSTEM Sol.sys\n"
    "  MJD 55000.25\n"
    "END\n"
    "BEGIN_FOCUS\n"
    "  SHIP Red One\n"
    "END\n"
    "BEGIN_VESSEL Red One\n"
    "  CLASS Corvette\n"
    "  REF Earth\n"
    "  RPOS 6671000 0 -1.5e-3\n"
    "  RVEL 0 0 7728.9\n"
    "  ROT 0 0 1 0 1 0 -1 0 0\n"
    "  AVEL 0.01 0 0\n"
    "  PROPELLANT 900\n"
    "  THLEVEL 0 0.25\n"
    "  DOCK 0 1 Blue Pod\n"
    "  ATTACH 0 0 Tiny\n"
    "END\n"
    "BEGIN_VESSEL Blue Pod\n"
    "  CLASS CargoPod\n"
    "END\n"
    "BEGIN_Burnwise\n"
    "  VESSEL Red One\n"
    "  TARGETS \"ISS\" \"Moon\" \n"
    "END\n";

// Collects the reports of the latest Parse call. It is at namespace scope so that the captureless
// lambda in Parse can reach it; a test must look at it before it parses again.
std::vector<LoadProblem> problems;

// Clears the old reports first, so counts such as problems.size() == 1 refer to this text alone.
// "test.scn" is a label for the reports; the text comes from memory.
ScenarioData Parse(const std::string& text) {
  problems.clear();
  return ParseScenario(text, "test.scn", [](const LoadProblem& p) { problems.push_back(p); });
}

TEST(ScenarioFile, ReadsEveryBlock) {
  const ScenarioData d = Parse(kScenario);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(d.description, std::vector<std::string>{"two ships"});
  EXPECT_EQ(d.system, "Sol.sys");
  ASSERT_TRUE(d.mjd.has_value());
  EXPECT_DOUBLE_EQ(*d.mjd, 55000.25);
  EXPECT_EQ(d.focus, "Red One");
  // Fatal checks on the sizes come before the indexing below, since an index into a shorter vector
  // would be undefined.
  ASSERT_EQ(d.vessels.size(), 2u);
  const auto& v = d.vessels[0];
  EXPECT_EQ(v.name, "Red One");
  EXPECT_EQ(v.className, "Corvette");
  EXPECT_EQ(v.ref, "Earth");
  EXPECT_DOUBLE_EQ(v.rpos.z, -1.5e-3);
  EXPECT_DOUBLE_EQ(v.rvel.z, 7728.9);
  // ROT gives the matrix row by row: in "0 0 1 0 1 0 -1 0 0" the third number is m13 = 1 and the
  // seventh is m31 = -1. Read by columns, the two signs would change places.
  EXPECT_DOUBLE_EQ(v.rotation.m13, 1);
  EXPECT_DOUBLE_EQ(v.rotation.m31, -1);
  EXPECT_DOUBLE_EQ(v.angularVel.x, 0.01);
  EXPECT_DOUBLE_EQ(*v.propellant, 900);
  ASSERT_EQ(v.groupLevels.size(), 1u);
  EXPECT_DOUBLE_EQ(v.groupLevels[0].second, 0.25);
  // "DOCK 0 1 Blue Pod" is the vessel's own port, the other's port, then a name that takes the
  // rest of the line, its space included.
  ASSERT_EQ(v.docks.size(), 1u);
  EXPECT_EQ(v.docks[0].port, 0);
  EXPECT_EQ(v.docks[0].otherPort, 1);
  EXPECT_EQ(v.docks[0].other, "Blue Pod");
  ASSERT_EQ(v.attachments.size(), 1u);
  EXPECT_EQ(v.attachments[0].child, "Tiny");
  ASSERT_EQ(d.moduleBlocks.size(), 1u);
  EXPECT_EQ(d.moduleBlocks[0].module, "Burnwise");
  // Lines start at the key; their ends stay as written (the trailing blank too).
  EXPECT_EQ(d.moduleBlocks[0].lines,
            (std::vector<std::string>{"VESSEL Red One", "TARGETS \"ISS\" \"Moon\" "}));
}

TEST(ScenarioFile, WritingAndReadingBackGivesTheSameData) {
  const ScenarioData d = Parse(kScenario);
  const std::string text = simhost::FormatScenario(d);
  const ScenarioData again = Parse(text);
  EXPECT_TRUE(problems.empty());
  // Comparing the two texts covers every field the writer puts out, but a field it left out would
  // be absent from both. The checks below therefore compare some values with the first parse
  // directly.
  EXPECT_EQ(simhost::FormatScenario(again), text);
  ASSERT_EQ(again.vessels.size(), 2u);
  EXPECT_EQ(again.vessels[0].rpos.z, d.vessels[0].rpos.z);  // exact: shortest round-trip digits
  EXPECT_EQ(again.moduleBlocks[0].lines, d.moduleBlocks[0].lines);
}

TEST(ScenarioFile, ModuleLinesOfAnyLength) {
  const std::string longValue(100000, 'x');
  const ScenarioData d = Parse("BEGIN_Mod\nKEY " + longValue + "\nEND\n");
  ASSERT_EQ(d.moduleBlocks.size(), 1u);
  ASSERT_EQ(d.moduleBlocks[0].lines.size(), 1u);
  // The 4 is "KEY " with its blank, so the stored line has 100004 characters and nothing was cut.
  EXPECT_EQ(d.moduleBlocks[0].lines[0].size(), longValue.size() + 4);
}

// Each bad line is reported with its line number and skipped; the lines
// around it still load.
TEST(ScenarioFile, BadLinesAreReportedWithFileAndLine) {
  struct Case {
    const char* line;
    const char* problem;  // part of the report
  };
  // Covers too few and too many numbers, text in place of a number, values out of range (a
  // negative or nan propellant, a level above 1), a missing port number and an unknown key.
  const Case cases[] = {
      {"  RPOS 1 2", "RPOS"},
      {"  RPOS 1 2 3 4", "RPOS"},
      {"  RVEL 1 x 3", "RVEL"},
      {"  ROT 1 0 0 0 1 0 0 0", "ROT"},
      {"  PROPELLANT -5", "PROPELLANT"},
      {"  PROPELLANT nan", "PROPELLANT"},
      {"  THLEVEL 0 1.5", "THLEVEL"},
      {"  THLEVEL main 1", "THLEVEL"},
      {"  DOCK 0 Pod", "DOCK"},
      {"  ATTACH a b Pod", "ATTACH"},
      {"  SPEED 12", "SPEED"},
  };
  for (const auto& c : cases) {
    // The bad line is always the third, after BEGIN_VESSEL and CLASS. AVEL comes after it, so a z
    // of 1 shows that reading went on past the bad line.
    const std::string text =
        std::string("BEGIN_VESSEL A\n  CLASS Corvette\n") + c.line + "\n  AVEL 0 0 1\nEND\n";
    const ScenarioData d = Parse(text);
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].file, "test.scn");
    EXPECT_EQ(problems[0].line, 3) << c.line;
    EXPECT_THAT(problems[0].problem, ::testing::HasSubstr(c.problem)) << c.line;
    ASSERT_EQ(d.vessels.size(), 1u) << c.line;
    EXPECT_EQ(d.vessels[0].angularVel.z, 1) << c.line;
  }
}

TEST(ScenarioFile, BadBlocksAreReported) {
  struct Case {
    const char* text;
    int line;
    size_t vessels;
  };
  const Case cases[] = {
      {"STRAY LINE\nBEGIN_VESSEL A\nCLASS C\nEND\n", 1, 1},
      {"BEGIN_VESSEL A\nREF Earth\nEND\n", 3, 0},  // no CLASS: left out
      {"BEGIN_VESSEL\nCLASS C\nEND\n", 1, 0},      // no name
      {"BEGIN_ENVIRONMENT\nMJD soon\nEND\n", 2, 0},
      {"BEGIN_VESSEL A\nCLASS C\n", 2, 1},  // not closed: kept, reported
  };
  for (const auto& c : cases) {
    const ScenarioData d = Parse(c.text);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_EQ(problems[0].line, c.line) << c.text;
    EXPECT_EQ(d.vessels.size(), c.vessels) << c.text;
  }
}

// A block without END ends before the next BEGIN_ line, with one report on
// that line, and the next block is read as its own.
TEST(ScenarioFile, ABlockWithoutEndEndsAtTheNextBlock) {
  struct Case {
    const char* text;
    int line;  // of the report
    std::vector<std::string> moduleLines;
    std::vector<std::string> vessels;
  };
  const Case cases[] = {
      {"BEGIN_Burnwise\n  VESSEL B\nBEGIN_VESSEL B\n  CLASS C\nEND\n",
       3,
       {"Burnwise: VESSEL B"},
       {"B"}},
      {"BEGIN_Burnwise\n  A 1\n  BEGIN_Other\n  B 2\nEND\n",
       3,
       {"Burnwise: A 1", "Other: B 2"},
       {}},
      {"BEGIN_VESSEL A\n  CLASS C\nBEGIN_VESSEL B\n  CLASS D\nEND\n", 3, {}, {"A", "B"}},
      {"BEGIN_FOCUS\n  SHIP A\nBEGIN_Burnwise\n  X 1\nEND\n", 3, {"Burnwise: X 1"}, {}},
      {"BEGIN_DESC\n  A tour.\nBEGIN_VESSEL A\n  CLASS C\nEND\n", 3, {}, {"A"}},
      {"BEGIN_DESC\nBEGIN_Burnwise\n  X 1\nEND\n", 2, {"Burnwise: X 1"}, {}},
  };
  for (const auto& c : cases) {
    const ScenarioData d = Parse(c.text);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_EQ(problems[0].line, c.line) << c.text;
    EXPECT_NE(problems[0].problem.find("has no END"), std::string::npos) << problems[0].problem;
    // Each line is joined with its module's name, so a line that ended up in the wrong block fails
    // the comparison as well as a lost one.
    std::vector<std::string> moduleLines, vessels;
    for (const auto& b : d.moduleBlocks) {
      for (const auto& l : b.lines) moduleLines.push_back(b.module + ": " + l);
    }
    for (const auto& v : d.vessels) vessels.push_back(v.name);
    EXPECT_EQ(moduleLines, c.moduleLines) << c.text;
    EXPECT_EQ(vessels, c.vessels) << c.text;
  }
  // The description keeps its own lines, and the environment after it counts.
  const ScenarioData d = Parse("BEGIN_DESC\n  A tour.\nBEGIN_ENVIRONMENT\n  MJD 55000\nEND\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 3);
  EXPECT_EQ(d.description, std::vector<std::string>{"A tour."});
  ASSERT_TRUE(d.mjd.has_value());
  EXPECT_DOUBLE_EQ(*d.mjd, 55000.0);
}

TEST(ScenarioFile, ReportsQuoteAtMostTheFirst200BytesOfALine) {
  const std::string huge(100000, 'x');
  for (const std::string& line : {"  RPOS " + huge, "  " + huge, "  THLEVEL 0 " + huge}) {
    Parse("BEGIN_VESSEL A\n  CLASS C\n" + line + "\nEND\n");
    ASSERT_EQ(problems.size(), 1u);
    // At most 200 quoted bytes leave the report's own words fewer than 60.
    EXPECT_LT(problems[0].problem.size(), 260u);
    // The longest lead-in, "  THLEVEL 0 ", is 12 characters, so a quote of 200 bytes holds at
    // least 188 of the x's whichever line it came from.
    EXPECT_NE(problems[0].problem.find(std::string(200 - 12, 'x')), std::string::npos);
  }
  // One overlong line is inside a block and one is outside any, so both kinds of report are held
  // to the limit.
  Parse("BEGIN_ENVIRONMENT\n  " + huge + "\nEND\n" + huge + "\n");
  ASSERT_EQ(problems.size(), 2u);
  for (const auto& p : problems) EXPECT_LT(p.problem.size(), 260u);
}

// A save and a load entry point as a module writes them.
std::vector<std::string> readBack;
// Writes three shapes of value: plain text, an empty one that leaves a bare key, and one with a
// line break inside.
void SaveLines(FILEHANDLE scn) {
  oapiWriteScenario_string(scn, Text("VESSEL"), Text("Red One"));
  oapiWriteScenario_string(scn, Text("TARGETS"), Text(""));
  oapiWriteScenario_string(scn, Text("MULTI"), Text("a\nb"));
}
void LoadLines(FILEHANDLE scn) {
  readBack.clear();
  char* line = nullptr;
  while (oapiReadScenario_nextline(scn, line)) {
    // The text is copied at once, so readBack does not depend on how long the host keeps its line.
    // "TARGETS" has 7 letters with its terminator at index 7, so line + 8 below is the byte after
    // that.
    readBack.emplace_back(line);
    // Past a bare key its value is empty, not the memory after the line.
    if (std::string(line) == "TARGETS") readBack.emplace_back(line + 8);
  }
}
// Carries a handle out of the load callback, so that it can be used after LoadBlock has returned.
FILEHANDLE kept = nullptr;
void KeepHandle(FILEHANDLE scn) { kept = scn; }

TEST(ScenarioHandles, LinesGoOutAndComeBack) {
  simhost::TestWorld world;
  const auto lines = world.SaveBlock(SaveLines);
  // The value goes out as given, line break included.
  EXPECT_EQ(lines, (std::vector<std::string>{"VESSEL Red One", "TARGETS", "MULTI a\nb"}));
  world.LoadBlock(LoadLines, lines);
  // Three lines give four entries, because LoadLines adds the empty value after the bare
  // "TARGETS".
  EXPECT_EQ(readBack, (std::vector<std::string>{"VESSEL Red One", "TARGETS", "", "MULTI a\nb"}));
}

TEST(ScenarioHandles, StaleAndEmptyHandlesAreRefusedWithALogLine) {
  simhost::TestWorld world;
  world.SetEmptyHandleCheck(false);  // the empty handles below are on purpose
  world.LoadBlock(KeepHandle, {"A 1"});
  // Drops what was logged so far, so that the count at the end holds just the refusals.
  world.ClearRecords();
  char* line = nullptr;
  EXPECT_FALSE(oapiReadScenario_nextline(kept, line));
  EXPECT_FALSE(oapiReadScenario_nextline(nullptr, line));
  oapiWriteScenario_string(kept, Text("A"), Text("1"));
  oapiWriteScenario_string(nullptr, Text("A"), Text("1"));
  // A refused read leaves the caller's pointer as it was, here null.
  EXPECT_EQ(line, nullptr);
  // Two reads and two writes, each with a stale and a null handle, make one log line apiece.
  EXPECT_EQ(world.LogLines().size(), 4u);
}

}  // namespace
