// Plans that grow and uploads that are checked: "plan put -" reads
// standard input, a plan the module refuses fails the command (exit 1)
// and leaves the old plan, "plan add" and "--add" append to the module's
// plan, and the maneuver commands refuse what cannot be flown.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testkit/Regex.h"
#include "tests/maneuver/FlightHost.h"

namespace {

using namespace burnwise::test::maneuver;

constexpr char kRefused[] = "the module refused the plan";

std::string Burn(const std::string& start, const std::string& end) {
  return "<ManeuverData><mjdStart>" + start + "</mjdStart><mjdEnd>" + end +
         "</mjdEnd><refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>1</y><z>0</z>"
         "</thrustDir><deltaV>10</deltaV></ManeuverData>";
}

class PlanUploadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f_.Ready()) << f_.Tail(); }

  // "plan put -" with text on standard input.
  ClientRun PutFromStdin(const std::string& text) {
    const std::filesystem::path file = f_.Sim().Root() / "upload.xml";
    std::ofstream(file, std::ios::binary) << text;
    return f_.Client("plan put - < " + file.string());
  }

  Flight f_;
};

TEST_F(PlanUploadTest, PutReadsStandardInputAndFailsOnARefusedPlan) {
  const std::string good = "<ArrayOfManeuverData>" + Burn("55000.5", "55000.50001") +
                           Burn("55000.6", "55000.60001") + "</ArrayOfManeuverData>";
  const ClientRun put = PutFromStdin(good);
  ASSERT_EQ(put.exitCode, 0) << put.output;
  EXPECT_EQ(burnwise::test::Regex("(<ManeuverData>[^]*){2}").Search(put.output), true)
      << put.output;
  const std::string stored = f_.Client("plan get").output;

  // What the module does not take: the old plan stays, and the client says
  // so instead of printing it as if it were the new one.
  const std::string refused[] = {
      "<bad",
      "<ArrayOfManeuverData>" + Burn("abc", "55000.7") + "</ArrayOfManeuverData>",
      "<ArrayOfManeuverData>" + Burn("55000.7", "55000.70001") + "<ManeuverData/>" +
          "</ArrayOfManeuverData>",
  };
  for (const std::string& text : refused) {
    const ClientRun r = PutFromStdin(text);
    EXPECT_EQ(r.exitCode, 1) << text << "\n" << r.output;
    EXPECT_NE(r.output.find(kRefused), std::string::npos) << text << "\n" << r.output;
    EXPECT_EQ(f_.Client("plan get").output, stored) << text;
  }

  // A body the simulation does not know: the module keeps the burn without
  // a body, and the client says what came back changed.
  const ClientRun vulcan = PutFromStdin(
      "<ArrayOfManeuverData>" +
      burnwise::test::Regex("Earth").Replace(Burn("55000.7", "55000.70001"), "Vulcan") +
      "</ArrayOfManeuverData>");
  EXPECT_EQ(vulcan.exitCode, 1) << vulcan.output;
  EXPECT_NE(vulcan.output.find("burn 1's body \"Vulcan\" came back as \"\""), std::string::npos)
      << vulcan.output;
}

TEST_F(PlanUploadTest, AddAppendsToThePlanTheModuleHolds) {
  ASSERT_EQ(f_.Client("plan burn --dir prograde --dv 20 --in 600").exitCode, 0);
  const auto first = f_.Windows();
  ASSERT_EQ(first.size(), 1u);
  const ClientRun add = f_.Client("plan add --dir retrograde --dv 20 --in 3000");
  ASSERT_EQ(add.exitCode, 0) << add.output;
  const auto both = f_.Windows();
  ASSERT_EQ(both.size(), 2u) << add.output;
  EXPECT_EQ(both[0], first[0]);
  EXPECT_GT(both[1].first, first[0].second);
  // A burn placed inside the one before it is refused, and the plan kept.
  const ClientRun early = f_.Client("plan add --dir normal --dv 5 --in 300");
  EXPECT_EQ(early.exitCode, 1) << early.output;
  EXPECT_EQ(f_.Windows(), both);

  // A maneuver appended with --add starts after the plan's last burn.
  const ClientRun circ = f_.Client("plan circularize --at apoapsis --add");
  ASSERT_EQ(circ.exitCode, 0) << circ.output;
  const auto three = f_.Windows();
  ASSERT_EQ(three.size(), 3u) << circ.output;
  EXPECT_EQ(three[1], both[1]);
  EXPECT_GT(three[2].first, both[1].second + 120 / kSecondsPerDay);
}

// Both transfer commands say which of the two is cheaper; the
// bi-elliptic one plans three burns.
TEST_F(PlanUploadTest, TransfersSayWhichIsCheaper) {
  const ClientRun hohmann = f_.Client("plan hohmann --to-altitude 2000");
  ASSERT_EQ(hohmann.exitCode, 0) << hohmann.output;
  EXPECT_NE(hohmann.output.find("cheaper than any bi-elliptic transfer"), std::string::npos)
      << hohmann.output;
  const ClientRun bi = f_.Client("plan bielliptic --to-altitude 2000 --via 2500");
  ASSERT_EQ(bi.exitCode, 0) << bi.output;
  EXPECT_NE(bi.output.find("the Hohmann transfer is cheaper"), std::string::npos) << bi.output;
  EXPECT_EQ(f_.Windows().size(), 3u);
}

TEST_F(PlanUploadTest, ManeuversRefuseWhatCannotBeFlown) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      // The default orbit is circular: it has no apsis to burn at.
      {"plan circularize --at apoapsis", "has no apsis"},
      {"plan apsis --apoapsis 100 --at +600", "would lie below the burn point"},
      {"plan hohmann --to-altitude 100000", "needs"},  // more propellant than the tank holds
      {"plan circularize --at +10", "to turn the vessel"},
      {"plan bielliptic --to-altitude 1000 --via 500", "must lie above both orbits"},
      {"plan inclination --to 0", "already"},
      {"plan rendezvous --target Vulcan", "no body \"Vulcan\""},
      {"plan rendezvous --target Mars", "does not orbit Earth"},
      // Days out to the Moon and more delta-v than the tank holds.
      {"plan rendezvous --target Moon", "needs"},
  };
  ASSERT_EQ(f_.Client("plan burn --dir prograde --dv 20 --in 600").exitCode, 0);
  const auto stored = f_.Windows();
  for (const Case& c : cases) {
    const ClientRun r = f_.Client(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
  EXPECT_EQ(f_.Windows(), stored);
  // A value no maneuver takes is a usage error, before anything connects.
  const ClientRun later = f_.Client("plan circularize --at later");
  EXPECT_EQ(later.exitCode, 2) << later.output;
  EXPECT_NE(later.output.find("--at: expects apoapsis, periapsis or +SECONDS, not \"later\""),
            std::string::npos)
      << later.output;
}

}  // namespace
