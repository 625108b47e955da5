// burnwise-client against simhost with module Burnwise, as a shell user and
// a script see it: where it looks for the link, how it fails, what its exit
// codes say, and the JSON it prints, read back by an independent strict
// parser (python3's json module).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/LoopbackPorts.h"
#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

using ClientRun = ProgramRun;

// Runs burnwise-client through the shell: env is a prefix such as
// "BURNWISE_LISTEN=1234" (none: the variable is unset).
ClientRun RunClient(const std::string& args, const std::string& env = "") {
  return RunCommand("env -u BURNWISE_LISTEN " + env + " " +
                    (BinDir() / "burnwise-client").string() + " " + args);
}

// Loads json with python3's parser, refusing what JSON does not allow (NaN,
// Infinity), and gives json.dumps of each Python expression over it (d).
std::vector<std::string> JsonValues(const std::string& json,
                                    const std::vector<std::string>& exprs) {
  TempDir dir;
  std::ofstream(dir.Path() / "in.json", std::ios::binary) << json;
  std::ofstream script(dir.Path() / "check.py");
  script << "import json, sys\n"
            "def refuse(c): sys.exit('not JSON: ' + c)\n"
            "d = json.load(open(sys.argv[1], encoding='utf-8'), parse_constant=refuse)\n"
            "for e in sys.argv[2:]: print(json.dumps(eval(e)))\n";
  script.close();
  std::string command =
      "python3 " + (dir.Path() / "check.py").string() + " " + (dir.Path() / "in.json").string();
  for (const auto& e : exprs) command += " \"" + e + "\"";
  const ProgramRun run = RunCommand(command, Streams::kMerged);
  if (run.code != 0) {
    ADD_FAILURE() << "python3 refused the JSON:\n" << run.out << json;
    return {};
  }
  return TextLines(run.out);
}

// The text of the first element NAME in an XML answer.
std::string XmlText(const std::string& xml, const std::string& name) {
  std::smatch m;
  return std::regex_search(xml, m, std::regex("<" + name + ">([^<]*)</" + name + ">")) ? m[1].str()
                                                                                       : "";
}

class ClientCommands : public ::testing::Test {
 protected:
  ClientCommands()
      : port_(FreeTcpPort()),
        sim_({"--modules", "Burnwise"}, {{"BURNWISE_LISTEN", "127.0.0.1:" + Port()}}) {}
  // The link listens once simhost is ready; the client does not wait for it.
  void SetUp() override { ASSERT_TRUE(sim_.WaitForOutput("^simhost ready$", 20s)); }

  std::string Port() const { return std::to_string(port_); }
  // Finds the link the way a shell beside simhost does: by the setting.
  ClientRun Client(const std::string& args) {
    return RunClient("--timeout 20 " + args, "BURNWISE_LISTEN=127.0.0.1:" + Port());
  }

  int port_;
  SimProcess sim_;
};

TEST_F(ClientCommands, ExitCodesTellOkRefusedAndUsage) {
  const std::string free = std::to_string(FreeTcpPort());
  const TakenPort silent;  // listens, never greets
  const struct {
    std::string args, env;
    int code;
    std::string err;  // a part of stderr
  } cases[] = {
      {"greeting", "BURNWISE_LISTEN=127.0.0.1:" + Port(), 0, ""},
      {"greeting", "BURNWISE_LISTEN=" + Port(), 0, ""},  // digits alone: a port
      {"--port " + Port() + " greeting", "BURNWISE_LISTEN=" + free, 0, ""},
      {"--host 127.0.0.1 --port " + Port() + " greeting", "BURNWISE_LISTEN=no:such:port", 0, ""},
      // A refused connection fails at once: were it retried for the
      // time-out, this test would run into ctest's.
      {"--timeout 3600 vessel", "BURNWISE_LISTEN=" + free, 1, "refused"},
      {"--timeout 0.2 vessel", "BURNWISE_LISTEN=" + std::to_string(silent.Port()), 1,
       "no greeting from the link"},
      {"vessel", "BURNWISE_LISTEN=no:such:port", 2, "BURNWISE_LISTEN=no:such:port"},
      {"vessel", "BURNWISE_LISTEN=:0", 2, "port 0"},
      {"--port " + Port() + " frobnicate", "", 2, "'frobnicate' is not a command"},
      {"--port " + Port() + " plan frobnicate", "", 2, "'plan frobnicate' is not a command"},
      {"--port " + Port() + " plan", "", 2, "get"},
      {"", "", 2, "give a command"},
      {"--port " + Port() + " bodies --tree --json", "", 2, "excludes"},
      {"--port " + Port() + " plan put /no/such/file", "", 2, "cannot read"},
      {"--wait -1 vessel", "", 2, ""},
      {"--version", "", 0, ""},
      // Option errors name the option and what it takes, before any
      // connection: the free port has no server, yet the code is 2.
      {"--bogus", "", 2, "burnwise-client: unknown option --bogus; see burnwise-client --help\n"},
      {"-V", "", 2, "burnwise-client: unknown option -V; see burnwise-client --help\n"},
      {"vessel --bogus", "", 2,
       "burnwise-client: unknown option --bogus; see burnwise-client vessel --help\n"},
      {"--bogus vessel", "", 2,
       "burnwise-client: unknown option --bogus; see burnwise-client --help\n"},
      {"--port abc greeting", "", 2,
       "burnwise-client: --port: expects a port number from 1 to 65535, not \"abc\"; see "
       "burnwise-client --help\n"},
      {"--timeout 0 greeting", "", 2,
       "burnwise-client: --timeout: expects a number of seconds above 0, not \"0\"; see "
       "burnwise-client --help\n"},
      {"plan burn --dir retro --dv 100 --in 600", "BURNWISE_LISTEN=" + free, 2,
       "burnwise-client: --dir: expects prograde, retrograde, normal, antinormal, outward, "
       "inward or X,Y,Z (a vector in the burn frame: x outward, y prograde, z normal), not "
       "\"retro\"; see burnwise-client plan burn --help\n"},
      {"plan burn --dir prograde --dv fast --in 600", "BURNWISE_LISTEN=" + free, 2,
       "burnwise-client: --dv: expects a delta-v in m/s, not \"fast\"; see burnwise-client plan "
       "burn --help\n"},
      {"plan burn --dv 100 --in 600", "BURNWISE_LISTEN=" + free, 2,
       "burnwise-client: --dir is required; see burnwise-client plan burn --help\n"},
  };
  for (const auto& c : cases) {
    const ClientRun run = RunClient(c.args, c.env);
    EXPECT_EQ(run.code, c.code) << c.env << " " << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
  }
  EXPECT_EQ(RunClient("--version").out, "burnwise-client 1.0 (link protocol 01.00)\n");
}

// Every help screen goes to stdout with exit code 0, "plan burn"'s too
// (whose summary lines otherwise go to stderr).
TEST(ClientHelp, EveryHelpGoesToStdout) {
  const struct {
    const char* args;
    const char* usage;  // the usage line's command
  } kCases[] = {
      {"--help", "burnwise-client [OPTIONS]"},
      {"vessel --help", "burnwise-client vessel [OPTIONS]"},
      {"plan --help", "burnwise-client plan [OPTIONS]"},
      {"plan get --help", "burnwise-client plan get [OPTIONS]"},
      {"plan burn --help", "burnwise-client plan burn [OPTIONS]"},
  };
  for (const auto& c : kCases) {
    const ClientRun run = RunClient(c.args);
    EXPECT_EQ(run.code, 0) << c.args;
    EXPECT_EQ(run.err, "") << c.args;
    EXPECT_NE(run.out.find(c.usage), std::string::npos) << c.args << "\n" << run.out;
  }
}

// --wait says once that it waits and for how long, and gives up naming
// the address it tried; without it a refused connection is one line.
TEST(ClientWait, WaitSaysSoOnceAndGivesUpWithTheAddress) {
  const std::string port = std::to_string(FreeTcpPort());
  const std::string at = "127.0.0.1:" + port;
  const ClientRun waited = RunClient("--wait 0.3 greeting", "BURNWISE_LISTEN=" + port);
  EXPECT_EQ(waited.code, 1);
  EXPECT_EQ(waited.err, "burnwise-client: no link at " + at +
                            " yet (Connection refused); waiting up to 0.3 s for it\n"
                            "burnwise-client: no link at " +
                            at + " after waiting 0.3 s: Connection refused\n");
  const ClientRun once = RunClient("greeting", "BURNWISE_LISTEN=" + port);
  EXPECT_EQ(once.code, 1);
  EXPECT_EQ(once.err, "burnwise-client: no link at " + at + ": Connection refused\n");
}

TEST(ClientWait, WaitRetriesARefusedConnectionUntilTheServerListens) {
  const std::string port = std::to_string(FreeTcpPort());
  // The client starts first; simhost comes up while it waits.
  auto client = std::async(std::launch::async, [&] {
    return RunClient("--wait 60 --timeout 20 greeting", "BURNWISE_LISTEN=" + port);
  });
  SimProcess sim({"--modules", "Burnwise"}, {{"BURNWISE_LISTEN", "127.0.0.1:" + port}});
  const ClientRun run = client.get();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "Burnwise v01.00\n");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(ClientCommands, VesselJsonHoldsTheDocumentsValuesAsNumbers) {
  const ClientRun xml = Client("vessel");
  const ClientRun json = Client("vessel --json");
  ASSERT_EQ(json.code, 0) << json.err;
  const auto values = JsonValues(
      json.out, {"d['name']", "d['emptyMass']", "d['mainEngineThrust']", "d['celBodyId']",
                 "[type(d[k]).__name__ for k in ('emptyMass', 'fuelMass', 'mainEngineISP', "
                 "'mainEngineThrust', 'epoch', 'celBodyId')]",
                 "[sorted(d[k]) for k in ('initialPosition', 'initialVelocity')]"});
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0], "\"Explorer\"");
  // The same doubles as the XML's texts, to the last bit (the vessel moves
  // between the two requests; its masses and engines do not change).
  EXPECT_EQ(std::stod(values[1]), std::stod(XmlText(xml.out, "emptyMass")));
  EXPECT_EQ(std::stod(values[2]), std::stod(XmlText(xml.out, "mainEngineThrust")));
  EXPECT_EQ(values[3], XmlText(xml.out, "celBodyId"));
  EXPECT_EQ(values[4], R"(["float", "float", "float", "float", "float", "int"])");
  EXPECT_EQ(values[5], R"([["x", "y", "z"], ["x", "y", "z"]])");
}

TEST_F(ClientCommands, BodiesJsonIsTheTreeWithItsChildrenAsLists) {
  const ClientRun xml = Client("bodies");
  const ClientRun json = Client("bodies --json");
  ASSERT_EQ(json.code, 0) << json.err;
  const auto values = JsonValues(
      json.out, {"d['name']", "d['soi']",
                 "[b for b in d['children'] if b['name'] == 'Earth'][0]['children'][0]['name']",
                 "[b['children'] for b in d['children'] if b['name'] == 'Mercury'][0]",
                 "[b['mass'] for b in d['children'] if b['name'] == 'Earth'][0]"});
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], "\"Sun\"");
  EXPECT_EQ(std::stod(values[1]), 1e100);
  EXPECT_EQ(values[2], "\"Moon\"");
  EXPECT_EQ(values[3], "[]");
  const std::string earth = xml.out.substr(xml.out.find("<name>Earth</name>"));
  EXPECT_EQ(std::stod(values[4]), std::stod(XmlText(earth, "mass")));
}

TEST_F(ClientCommands, PlanAndTargetsJsonKeepOrderAndEveryCharacterOfTheNames) {
  TempDir dir;
  const auto planFile = dir.Path() / "plan.xml";
  std::ofstream(planFile) << "<ArrayOfManeuverData>"
                          << "<ManeuverData><mjdStart>55000.25</mjdStart><mjdEnd>55000.5</mjdEnd>"
                             "<refBodyName>Moon</refBodyName><thrustDir><x>0.6</x><y>0</y>"
                             "<z>-0.8</z></thrustDir><deltaV>12.5</deltaV></ManeuverData>"
                          << "<ManeuverData><mjdStart>55001</mjdStart><mjdEnd>55002</mjdEnd>"
                             "<refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>1</y>"
                             "<z>0</z></thrustDir><deltaV>3</deltaV></ManeuverData>"
                          << "</ArrayOfManeuverData>";
  ASSERT_EQ(Client("plan put " + planFile.string()).code, 0);
  const ClientRun plan = Client("plan get --json");
  ASSERT_EQ(plan.code, 0) << plan.err;
  EXPECT_EQ(JsonValues(plan.out, {"[m['refBodyName'] for m in d]", "d[0]['thrustDir']",
                                  "d[0]['mjdStart']", "d[1]['deltaV']"}),
            (std::vector<std::string>{R"(["Moon", "Earth"])", R"({"x": 0.6, "y": 0.0, "z": -0.8})",
                                      "55000.25", "3.0"}));

  // Apostrophe, backslash, tab, markup, letters beyond ASCII and blanks.
  ASSERT_EQ(Client("targets put \"it's\" 'back\\slash' \"$(printf 'a\\tb')\" '<&>' "
                   "'\xc3\x86r\xc3\xb8' ' blank '")
                .code,
            0);
  const ClientRun targets = Client("targets get --json");
  ASSERT_EQ(targets.code, 0) << targets.err;
  EXPECT_NE(targets.out.find("\"\xc3\x86r\xc3\xb8\""), std::string::npos) << "UTF-8 as it is";
  EXPECT_EQ(JsonValues(targets.out, {"d"}),
            (std::vector<std::string>{
                R"(["it's", "back\\slash", "a\tb", "<&>", "\u00c6r\u00f8", " blank "])"}));
  // A double quote could not be read back from the scenario: the module
  // keeps the list it had.
  const ClientRun quoted = Client("targets put 'say \"hi\"'");
  EXPECT_NE(quoted.out.find("<string>back\\slash</string>"), std::string::npos) << quoted.out;

  ASSERT_EQ(Client("targets put").code, 0);
  EXPECT_EQ(JsonValues(Client("targets get --json").out, {"d"}), (std::vector<std::string>{"[]"}));
}

// The module keeps a burn whose window has passed; "plan get" marks it as
// ended and leaves the rest of the document as the module sent it.
TEST_F(ClientCommands, PlanGetMarksTheBurnsThatHaveEnded) {
  TempDir dir;
  const auto planFile = dir.Path() / "plan.xml";
  // simhost starts at MJD 55000: the first burn is over, the second to come.
  std::ofstream(planFile) << "<ArrayOfManeuverData>"
                          << "<ManeuverData><mjdStart>54999.5</mjdStart><mjdEnd>54999.6</mjdEnd>"
                             "<refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>1</y>"
                             "<z>0</z></thrustDir><deltaV>5</deltaV></ManeuverData>"
                          << "<ManeuverData><mjdStart>55001</mjdStart><mjdEnd>55002</mjdEnd>"
                             "<refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>1</y>"
                             "<z>0</z></thrustDir><deltaV>3</deltaV></ManeuverData>"
                          << "</ArrayOfManeuverData>";
  ASSERT_EQ(Client("plan put " + planFile.string()).code, 0);
  const ClientRun plan = Client("plan get");
  ASSERT_EQ(plan.code, 0) << plan.err;
  const std::regex mark(
      "\n\t\t<!-- ended: its window closed at MJD 54999\\.6000000000, before MJD "
      "55000\\.\\d{10} \\(now\\); the module keeps it and passes over it -->");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(plan.out, m, mark)) << plan.out;
  EXPECT_EQ(size_t(m.position(0)), plan.out.find("<ManeuverData>") + 14) << plan.out;
  // Without the mark, the plan as the module sent it.
  const ClientRun raw = Client("raw 04");
  EXPECT_EQ("04" + std::regex_replace(plan.out, mark, ""), raw.out);

  const ClientRun json = Client("plan get --json");
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(JsonValues(json.out, {"[m['ended'] for m in d]"}),
            std::vector<std::string>{"[true, false]"});
}

TEST_F(ClientCommands, PlanClearEmptiesThePlan) {
  ASSERT_EQ(Client("plan burn --dir prograde --dv 10 --in 600").code, 0);
  ASSERT_NE(Client("plan get").out.find("<ManeuverData>"), std::string::npos);
  const ClientRun clear = Client("plan clear");
  EXPECT_EQ(clear.code, 0) << clear.err;
  EXPECT_EQ(clear.out, "<ArrayOfManeuverData/>\n\n");
  EXPECT_EQ(Client("plan get").out, "<ArrayOfManeuverData/>\n\n");
  EXPECT_EQ(JsonValues(Client("plan get --json").out, {"d"}), (std::vector<std::string>{"[]"}));
}

TEST_F(ClientCommands, PlanBurnWritesThePlanAloneToStdoutAndItsSummaryToStderr) {
  const ClientRun burn = Client("plan burn --dir prograde --dv 10 --in 600");
  ASSERT_EQ(burn.code, 0) << burn.err;
  EXPECT_EQ(burn.out.rfind("<ArrayOfManeuverData>\n\t<ManeuverData>\n", 0), 0u) << burn.out;
  // The plan as the module holds it (plan burn ends it with one more line feed).
  const auto trimmed = [](const std::string& s) {
    return s.substr(0, s.find_last_not_of('\n') + 1);
  };
  EXPECT_EQ(trimmed(burn.out), trimmed(Client("plan get").out));
  EXPECT_TRUE(std::regex_search(burn.err, std::regex("(^|\n)mjdStart: 55000\\.\\d+\n")))
      << burn.err;
  EXPECT_EQ(burn.err.find('<'), std::string::npos) << burn.err;
}

}  // namespace
}  // namespace burnwise::test
