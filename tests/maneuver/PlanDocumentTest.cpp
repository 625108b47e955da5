// The client's reading of plan documents, as the module reads them, and
// its comparison of what it sent with what the module printed back.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/client/PlanDocument.h"

namespace burnwise::client {
namespace {

// A one-burn plan in the printed form that both tests read: tabs between elements, numbers with
// three-digit exponents. The y and z here end in 46, while the double from sqrt(0.5) prints as
// 0.70710678118654757, so SamePlanTest also needs the comparison to accept a last-bit difference
// in thrustDir.
constexpr char kPrinted[] =
    "<ArrayOfManeuverData>\n\t<ManeuverData>\n\t\t<mjdStart>5.5000100000000000e+004</mjdStart>\n"
    "\t\t<mjdEnd>5.5000100010000003e+004</mjdEnd>\n\t\t<refBodyName>Earth</refBodyName>\n"
    "\t\t<thrustDir>\n\t\t\t<x>0.0000000000000000e+000</x>\n\t\t\t<y>7.0710678118654746e-001"
    "</y>\n\t\t\t<z>7.0710678118654746e-001</z>\n\t\t</thrustDir>\n"
    "\t\t<deltaV>1.2345678901234567e+002</deltaV>\n\t</ManeuverData>\n</ArrayOfManeuverData>\n";

TEST(ParsePlanDocumentTest, ReadsWhatTheModuleReads) {
  struct Case {
    const char* doc;
    bool parses;
    // Compared only when the document parses; the 0 in the refused rows is never looked at.
    size_t burns;
  };
  // An empty root is a valid plan of no burns, distinct from a refusal. Child order is free, as
  // the third row shows, but a missing field, the spelling MjdStart or a value that is no number
  // refuses the whole document.
  const Case cases[] = {
      {kPrinted, true, 1},
      {"<ArrayOfManeuverData/>", true, 0},
      // Names of the root and its children are not looked at; X Y Z in any case.
      {"<Plan><Burn><deltaV>1</deltaV><thrustDir><X>1</X><y>0</y><Z>0</Z></thrustDir>"
       "<refBodyName>Moon</refBodyName><mjdEnd>2</mjdEnd><mjdStart>1</mjdStart></Burn></Plan>",
       true, 1},
      {"<ArrayOfManeuverData><ManeuverData><mjdStart>1</mjdStart></ManeuverData>"
       "</ArrayOfManeuverData>",
       false, 0},
      {"<ArrayOfManeuverData><ManeuverData><MjdStart>1</MjdStart><mjdEnd>2</mjdEnd>"
       "<refBodyName>Earth</refBodyName><thrustDir><x>1</x><y>0</y><z>0</z></thrustDir>"
       "<deltaV>1</deltaV></ManeuverData></ArrayOfManeuverData>",
       false, 0},
      {"<ArrayOfManeuverData><ManeuverData><mjdStart>abc</mjdStart><mjdEnd>2</mjdEnd>"
       "<refBodyName>Earth</refBodyName><thrustDir><x>1</x><y>0</y><z>0</z></thrustDir>"
       "<deltaV>1</deltaV></ManeuverData></ArrayOfManeuverData>",
       false, 0},
      {"<bad", false, 0},
  };
  for (const Case& c : cases) {
    const auto plan = ParsePlanDocument(c.doc);
    ASSERT_EQ(plan.has_value(), c.parses) << c.doc;
    // A refused document leaves the optional empty, so there is no size to read.
    if (plan) {
      EXPECT_EQ(plan->size(), c.burns) << c.doc;
    }
  }
}

TEST(SamePlanTest, SentAgainstPrintedBack) {
  // What the client sends: 17 significant digits.
  const std::vector<PlannedBurn> sent{
      {55000.1, 55000.10001, "Earth", 0, std::sqrt(0.5), std::sqrt(0.5), 123.45678901234567}};
  const auto held = ParsePlanDocument(kPrinted);
  ASSERT_TRUE(held);
  EXPECT_TRUE(SamePlan(sent, *held));
  EXPECT_EQ(PlanDifference(sent, *held), "");
  // The round trip through the client's own writer, with the parsed plan as first argument this
  // time.
  EXPECT_TRUE(SamePlan(*ParsePlanDocument(PlanXml(sent)), sent));

  struct Case {
    const char* what;
    std::vector<PlannedBurn> held;
    const char* difference;
  };
  // Each copy departs from the sent burn in one field, so the difference has one thing to name.
  // Doubles near 55000 lie about 7e-12 apart, so adding 1e-9 day (86 microseconds) survives
  // rounding and must count as a change.
  PlannedBurn noBody = sent[0], later = sent[0], turned = sent[0];
  noBody.refBodyName = "";
  later.mjdEnd += 1e-9;
  turned.x = 1e-9;
  const Case cases[] = {
      {"none kept", {}, "it holds 0 burn(s) for the 1 sent"},
      {"no body", {noBody}, "burn 1's body \"Earth\" came back as \"\""},
      {"end moved", {later}, "burn 1's mjdEnd came back changed"},
      {"turned", {turned}, "burn 1's thrustDir came back changed"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SamePlan(sent, c.held)) << c.what;
    // rfind from position 0 matches only at the start, so the message may go on after the expected
    // words.
    EXPECT_EQ(PlanDifference(sent, c.held).rfind(c.difference, 0), 0u)
        << c.what << ": " << PlanDifference(sent, c.held);
  }
}

}  // namespace
}  // namespace burnwise::client
