// What the display draws, read from the Sketchpad calls simhost records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/mfd/MfdFixture.h"

namespace core_test {
namespace {

using Drawing = std::vector<std::string>;

// The calls after `from` (exclusive) up to and excluding `to`.
Drawing Between(const Drawing& d, const std::string& from, const std::string& to) {
  auto b = std::find(d.begin(), d.end(), from);
  auto e = std::find(d.begin(), d.end(), to);
  // A missing or misplaced end gives a line that matches no expected drawing, so the caller's
  // comparison fails and prints which texts were looked for.
  if (b == d.end() || e == d.end() || e < b) return {"<missing " + from + " or " + to + ">"};
  return {b + 1, e};
}

// Two circles around (110, 180) with radii 100 and 50, and a cross that reaches 105 pixels from
// the centre each way, 5 beyond the outer circle.
const Drawing kBullseye{"Ellipse 10 80 210 280", "Ellipse 60 130 160 230", "Line 5 180 215 180",
                        "Line 110 75 110 285"};

Drawing Marker(int x, int y) {
  return {"Line " + std::to_string(x - 5) + " " + std::to_string(y - 5) + " " +
              std::to_string(x + 6) + " " + std::to_string(y + 6),
          "Line " + std::to_string(x + 5) + " " + std::to_string(y - 5) + " " +
              std::to_string(x - 6) + " " + std::to_string(y + 6)};
}

using MfdDisplayTest = MfdFixture;

TEST_F(MfdDisplayTest, WithoutManeuversOnlyTheNoticeIsDrawn) {
  const auto id = Open();
  EXPECT_EQ(Draw(id), (Drawing{"Title Burnwise", "SetFont", "Text 5 14 No Maneuvers"}));
  // A plan whose burns have all ended must draw the same as an empty one.
  SetPlan({Burn(-120, 60)});  // ended a minute ago
  EXPECT_EQ(Draw(id), (Drawing{"Title Burnwise", "SetFont", "Text 5 14 No Maneuvers"}));
}

TEST_F(MfdDisplayTest, AManeuverIsDrawnInOrder) {
  const auto id = Open();
  // The burn starts at the moment of the redraw, so the time to go is zero and nothing follows the
  // label "time to burn: ".
  SetPlan({{kStartMjd, kStartMjd + 0.75, earth_, {0, 1, 0}, 5}});
  Drawing expected{"Title Burnwise",          "SetFont",
                   "Text 5 28 Type:",         "Text 60 28 Prograde",
                   "Text 200 28 Ref:",        "Text 240 28 Earth",
                   "Text 5 14 Next Maneuver", "Text 5 42 time to burn: "};
  expected.insert(expected.end(), kBullseye.begin(), kBullseye.end());
  // The error angles are still zero, which puts the marker in the middle of the bullseye.
  const Drawing centre = Marker(110, 180);
  expected.insert(expected.end(), centre.begin(), centre.end());
  // The whole list is compared, so an extra call or a changed order fails as well as a missing
  // one.
  EXPECT_EQ(Draw(id), expected);
}

// The cases move the clock and leave the burn where it is, which places the redraw before, at,
// inside or at the end of the same 18-hour window.
struct ManeuverCase {
  const char* name;
  double now;  // MJD of the redraw; the burn is from kStartMjd to kStartMjd + 0.75
  VECTOR3 dir;
  bool knownBody;
  Drawing texts;  // the texts at rows 28, 14 and 42, in drawing order
};

void PrintTo(const ManeuverCase& c, std::ostream* os) { *os << c.name; }

class ManeuverTextTest : public MfdFixture, public ::testing::WithParamInterface<ManeuverCase> {};

TEST_P(ManeuverTextTest, ShowsTypeBodyAndTimeToGo) {
  const auto& c = GetParam();
  const auto id = Open();
  SetPlan({{kStartMjd, kStartMjd + 0.75, c.knownBody ? earth_ : nullptr, c.dir, 5}});
  world_.SetMjd(c.now);
  // Leaves only the host calls of the coming redraw in the record, which the check for an unknown
  // body reads.
  world_.ClearRecords();
  const Drawing d = Draw(id);
  // The first ellipse of the bullseye ends the text area, so the marker and status words play no
  // part here.
  EXPECT_EQ(Between(d, "SetFont", kBullseye.front()), c.texts);
  // Without a body there is no handle to ask a name for: the display writes "-" and must not call
  // the host.
  if (!c.knownBody) {
    for (const auto& call : world_.HostCalls()) {
      EXPECT_NE(call.function, "oapiGetObjectName");
    }
  }
}

// A burn counts as active only after its start, and still does at its very end. Just after the
// start, 2^-20 days or 0.082 s have passed, so 18 h less that shows as 17h 59m 59.92s. 400 days
// are one year of 365 days and 35 more. The direction of 1e155 is there because its square, 1e310,
// overflows a double: the type must not depend on a length computed that way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManeuverTextTest,
    ::testing::Values(
        ManeuverCase{
            "half a day ahead",
            kStartMjd - 0.5,
            {0, -1, 0},
            true,
            {"Text 5 28 Type:", "Text 60 28 Retrograde", "Text 200 28 Ref:", "Text 240 28 Earth",
             "Text 5 14 Next Maneuver", "Text 5 42 time to burn: 12h "}},
        ManeuverCase{"at the start",
                     kStartMjd,
                     {0.6, 0.8, 0},
                     true,
                     {"Text 5 28 Type:", "Text 60 28 Mixed", "Text 200 28 Ref:",
                      "Text 240 28 Earth", "Text 5 14 Next Maneuver", "Text 5 42 time to burn: "}},
        ManeuverCase{
            "just after the start",
            kStartMjd + std::ldexp(1.0, -20),
            {0, 0, 1},
            true,
            {"Text 5 28 Type:", "Text 60 28 Orbit Normal", "Text 200 28 Ref:", "Text 240 28 Earth",
             "Text 5 14 Active Maneuver", "Text 5 42 time to end of burn: 17h 59m 59.92s"}},
        ManeuverCase{
            "at the end",
            kStartMjd + 0.75,
            {-1, 0, 0},
            true,
            {"Text 5 28 Type:", "Text 60 28 Orbit Inward", "Text 200 28 Ref:", "Text 240 28 Earth",
             "Text 5 14 Active Maneuver", "Text 5 42 time to end of burn: "}},
        ManeuverCase{
            "unknown body",
            kStartMjd - 400,
            {1, 0, 0},
            false,
            {"Text 5 28 Type:", "Text 60 28 Orbit Outward", "Text 200 28 Ref:", "Text 240 28 -",
             "Text 5 14 Next Maneuver", "Text 5 42 time to burn: 1y 35d "}},
        // A zero thrustDir points nowhere and is not flown: the display says
        // so instead of a type.
        ManeuverCase{
            "no direction",
            kStartMjd - 0.5,
            {0, 0, 0},
            true,
            {"Text 5 28 Type:", "Text 60 28 No direction", "Text 200 28 Ref:", "Text 240 28 Earth",
             "Text 5 14 Next Maneuver", "Text 5 42 time to burn: 12h "}},
        ManeuverCase{
            "prograde written large",
            kStartMjd - 0.5,
            {0, 1e155, 0},
            true,
            {"Text 5 28 Type:", "Text 60 28 Prograde", "Text 200 28 Ref:", "Text 240 28 Earth",
             "Text 5 14 Next Maneuver", "Text 5 42 time to burn: 12h "}}));

struct MarkerCase {
  double yaw, pitch;  // rad
  int x, y;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.yaw << ", " << c.pitch; }

class MarkerTest : public MfdFixture, public ::testing::WithParamInterface<MarkerCase> {};

// The marker moves five pixels per degree from (110, 180): yaw moves it along x, and positive
// pitch moves it down.
TEST_P(MarkerTest, FiveDegreesPerPixelClampedToTheBox) {
  const auto& c = GetParam();
  const auto id = Open();
  SetPlan({Burn(600, 60)});
  core_.errorAngle[kYaw] = c.yaw;
  core_.errorAngle[kPitch] = c.pitch;
  // Far from zero, so that a bank error leaking into either coordinate would shift the marker.
  core_.errorAngle[kBank] = 2.0;  // not shown
  const Drawing d = Draw(id);
  // Guards the step back by two below, which is undefined on a shorter list.
  ASSERT_GE(d.size(), 2u);
  // Both automatic switches are off, so no status words follow and the marker's two lines are the
  // last calls.
  EXPECT_EQ(Drawing(d.end() - 2, d.end()), Marker(c.x, c.y)) << c.yaw << ", " << c.pitch;
}

constexpr double kDegree = M_PI / 180.0;

// One radian is 57.3 degrees or 286 pixels, far outside, so it stops at the box: 10 to 210 across,
// 80 to 300 down. The result is rounded to the nearest pixel: 0.1 degrees is 0.5 pixels and gives
// 111, 0.09 degrees is 0.45 and stays at 180. Infinite errors stop at the edges, and NaN, which
// has no side to clamp to, is drawn at the centre.
INSTANTIATE_TEST_SUITE_P(Angles, MarkerTest,
                         ::testing::Values(MarkerCase{1, 1, 210, 300}, MarkerCase{-1, -1, 10, 80},
                                           MarkerCase{0, 0, 110, 180},
                                           MarkerCase{kDegree, -2 * kDegree, 115, 170},
                                           MarkerCase{0.1 * kDegree, 0.09 * kDegree, 111, 180},
                                           MarkerCase{0, 30 * kDegree, 110, 300},  // past 280
                                           MarkerCase{INFINITY, -INFINITY, 210, 80},
                                           MarkerCase{NAN, NAN, 110, 180}));

// An empty tail means that the marker or the notice is the last thing drawn.
struct StatusCase {
  bool autoBurn, autoAttitude, bankControl;
  int w, h;
  bool withPlan;
  Drawing tail;  // the calls after the maneuver area
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << "AB " << c.autoBurn << " AA " << c.autoAttitude << " BNK " << c.bankControl << " " << c.w
      << "x" << c.h;
}

class StatusWordsTest : public MfdFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusWordsTest, FollowTheSwitchesAndTheDisplaySize) {
  const auto& c = GetParam();
  const auto id = Open(c.w, c.h);
  if (c.withPlan) SetPlan({Burn(600, 60)});
  core_.autoBurn = c.autoBurn;
  core_.autoAttitude = c.autoAttitude;
  core_.bankControl = c.bankControl;
  const Drawing d = Draw(id);
  // The last call before the status words depends on the plan: the marker's second line with a
  // burn ahead, the notice without one.
  const std::string last = c.withPlan ? Marker(110, 180).back() : "Text 5 14 No Maneuvers";
  auto after = std::find(d.begin(), d.end(), last);
  // Has to stop the test, since stepping past end() below would be undefined.
  ASSERT_NE(after, d.end());
  EXPECT_EQ(Drawing(after + 1, d.end()), c.tail);
}

// The words hang on the right and bottom edges: "Autoburn" at y = h - 19, "Auto Attitude" at x = w
// - 100 in the same row, "No Bank" at x = w - 70 and y = h - 33. For 256 x 512 that is 493, 156,
// 186 and 479. The colour is set anew for each of the first two words, while "No Bank" keeps the
// one set for "Auto Attitude".
INSTANTIATE_TEST_SUITE_P(
    Switches, StatusWordsTest,
    ::testing::Values(
        StatusCase{false, false, true, 400, 400, true, {}},
        StatusCase{false, false, false, 400, 400, true, {}},  // "No Bank" needs auto attitude
        StatusCase{
            true, false, true, 400, 400, false, {"SetTextColor 00ffff", "Text 5 381 Autoburn"}},
        StatusCase{false,
                   true,
                   true,
                   300,
                   200,
                   true,
                   {"SetTextColor 00ffff", "Text 200 181 Auto Attitude"}},
        StatusCase{false,
                   true,
                   false,
                   300,
                   200,
                   true,
                   {"SetTextColor 00ffff", "Text 200 181 Auto Attitude", "Text 230 167 No Bank"}},
        StatusCase{true,
                   true,
                   false,
                   256,
                   512,
                   false,
                   {"SetTextColor 00ffff", "Text 5 493 Autoburn", "SetTextColor 00ffff",
                    "Text 156 493 Auto Attitude", "Text 186 479 No Bank"}}));

struct SpanCase {
  double days;
  const char* text;
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.days << " days"; }

class TimeSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TimeSpanTest, PartsAboveZeroOnly) {
  char buf[255];
  FormatTimeSpan(GetParam().days, buf, sizeof buf);
  EXPECT_STREQ(buf, GetParam().text) << GetParam().days << " days";
}

// Parts that are zero are left out, so 365 days give "1y " and zero gives an empty text. Hours,
// minutes and seconds are padded to two digits, years and days are not, and each part but the
// seconds ends in a space. 3650000.5 days are 10000 years of 365 days and 12 hours. One minute
// must come out as "01m " although 1/1440 is not exact in binary. NaN gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Spans, TimeSpanTest,
    ::testing::Values(SpanCase{400, "1y 35d "}, SpanCase{0.5, "12h "},
                      SpanCase{30.0 / 86400.0, "30.00s"},
                      SpanCase{2 + 3 / 24.0 + 4 / 1440.0 + 5.5 / 86400.0, "2d 03h 04m 05.50s"},
                      SpanCase{0, ""}, SpanCase{365, "1y "}, SpanCase{1.0 / 1440.0, "01m "},
                      SpanCase{0.25 / 86400.0, "00.25s"}, SpanCase{3650000.5, "10000y 12h "},
                      SpanCase{NAN, ""}));

TEST(TimeSpanBufferTest, TextsStayInTheBuffer) {
  char buf[16];
  for (double days : {1e300, 1234.5678}) {
    // The filler makes a stray write visible, and it also removes the terminator of the previous
    // round.
    std::fill(std::begin(buf), std::end(buf), 'x');
    // The function is told 6 bytes although the array has 16, so an overrun lands in memory the
    // test owns. Both texts are longer than that: they must be cut to five characters and a
    // terminator.
    FormatTimeSpan(days, buf, 6);
    EXPECT_EQ(std::strlen(buf), 5u) << days;
    EXPECT_EQ(buf[6], 'x') << days;
  }
}

// The longest text of a span the display can spell out.
constexpr char kLongestSpan[] = "9999999y 364d 23h 59m 59.99s";

TEST(TimeSpanRangeTest, SpansBeyondTheYearDigitsAreShownAsTheBound) {
  // 3.65e9 days, the first span whose years need eight digits. From here on the text is the fixed
  // bound instead of a count.
  const double maxShown = 10000000.0 * 365.0;  // days: ten million years
  const struct {
    double days;
    const char* text;
  } cases[] = {{maxShown, ">9999999y"},
               {1e300, ">9999999y"},
               {INFINITY, ">9999999y"},
               {std::numeric_limits<double>::max(), ">9999999y"},
               {365.0 * 1e6, "1000000y "},  // a million years
               {maxShown - 1.0 / 86400.0, nullptr},
               {std::nextafter(maxShown, 0.0), nullptr},
               {-INFINITY, ""},
               {-1e300, ""}};
  // A null text marks the two spans just under the bound. Doubles of that size are 2^-21 days or
  // about 0.04 s apart, so their seconds are not spelled out here; it matters that the years stay
  // at 9999999 and do not round up to the bound.
  for (const auto& c : cases) {
    char buf[255];
    FormatTimeSpan(c.days, buf, sizeof buf);
    if (c.text != nullptr) {
      EXPECT_STREQ(buf, c.text) << c.days;
    } else {
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      EXPECT_EQ(std::string(buf).rfind("9999999y ", 0), 0u) << c.days << ": " << buf;
    }
    EXPECT_LE(std::strlen(buf), std::strlen(kLongestSpan)) << c.days << ": " << buf;
  }
}

// Maneuvers with numbers far out of range draw the texts of ordinary ones,
// no longer than the longest time line.
struct FarOutCase {
  const char* name;
  // A function instead of a finished maneuver, because the case list is built before a fixture
  // exists to supply the handle of Earth. The lambdas below capture nothing and so convert to this
  // pointer.
  ManeuverData (*make)(OBJHANDLE earth);
  const char* type;
  const char* timeLine;
};

void PrintTo(const FarOutCase& c, std::ostream* os) { *os << c.name; }

class FarOutTest : public MfdFixture, public ::testing::WithParamInterface<FarOutCase> {};

TEST_P(FarOutTest, DrawsWithinTheLineWidth) {
  const auto& c = GetParam();
  const auto id = Open();
  SetPlan({c.make(earth_)});
  const Drawing d = Draw(id);
  EXPECT_NE(std::find(d.begin(), d.end(), std::string("Text 60 28 ") + c.type), d.end());
  EXPECT_NE(std::find(d.begin(), d.end(), std::string("Text 5 42 ") + c.timeLine), d.end());
  // 21 characters of label and 28 of span make 49, the longest time line that may occur.
  const size_t widest = std::strlen("time to end of burn: ") + std::strlen(kLongestSpan);
  // Draws once more to get at the bare texts: the lines from Draw begin with the operation and
  // coordinates, which would add to the length.
  for (const auto& call : world_.Redraw(id)) {
    if (call.op == "Text") {
      EXPECT_LE(call.text.size(), widest) << call.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, FarOutTest,
    ::testing::Values(
        FarOutCase{"a million years ahead",
                   [](OBJHANDLE e) {
                     // 365e6 days are exactly a million years of 365 days, which still fits the
                     // year digits and is spelled out.
                     return ManeuverData{kStartMjd + 365e6, kStartMjd + 365e6 + 1, e, {0, 1, 0}, 5};
                   },
                   "Prograde", "time to burn: 1000000y "},
        FarOutCase{"dated 1e300",
                   [](OBJHANDLE e) {
                     // The start and end coincide, since at 1e300 adding a day changes nothing in
                     // a double. The span exceeds the bound.
                     return ManeuverData{1e300, 1e300, e, {0, 0, -1}, 5};
                   },
                   "Orbit Antinormal", "time to burn: >9999999y"},
        FarOutCase{
            "delta-v and direction of 1e300",
            [](OBJHANDLE e) {
              // Squares of these components would overflow to infinity; the line must still name a
              // type and the ordinary time of half a day.
              return ManeuverData{kStartMjd + 0.5, kStartMjd + 1, e, {1e300, -1e300, 1e300}, 1e300};
            },
            "Retrograde", "time to burn: 12h "},
        FarOutCase{"an end that never comes",
                   [](OBJHANDLE e) {
                     // Started a day ago, so the display counts down to the end, and an infinite
                     // span shows as the bound. A direction of NaN is treated like the zero
                     // vector.
                     return ManeuverData{kStartMjd - 1, INFINITY, e, {NAN, NAN, NAN}, INFINITY};
                   },
                   "No direction", "time to end of burn: >9999999y"},
        FarOutCase{"a start that is no number",
                   [](OBJHANDLE e) {
                     // Comparisons with NaN are false, so the burn does not count as started and
                     // the label stays "time to burn: ". The span is NaN as well and adds no text.
                     // The end a day ahead keeps the burn from being passed over as ended.
                     return ManeuverData{NAN, kStartMjd + 1, e, {0, 1, 0}, NAN};
                   },
                   "Prograde", "time to burn: "}));

}  // namespace
}  // namespace core_test
