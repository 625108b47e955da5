// The three buttons, their labels and menu, and the message procedure.
#include <gtest/gtest.h>

#include "tests/mfd/MfdFixture.h"

namespace core_test {
namespace {

// Gathers the three core flags in one value, so that a single comparison covers a press: a button
// that flips its own switch but also disturbs another one fails too.
struct Switches {
  bool autoBurn, autoAttitude, bankControl;
  bool operator==(const Switches&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Switches; otherwise a failure prints raw bytes.
void PrintTo(const Switches& s, std::ostream* os) {
  *os << "{AB " << s.autoBurn << ", AA " << s.autoAttitude << ", BNK " << s.bankControl << "}";
}

// handled and after are independent: button 0 with PANEL_MOUSE_LBUP is handled, yet leaves every
// switch as it was.
struct PressCase {
  int button;
  int event;
  bool handled;
  Switches after;  // from the simulation-start values {false, false, true}
};

void PrintTo(const PressCase& c, std::ostream* os) {
  *os << "button " << c.button << " event " << c.event;
}

class ButtonPressTest : public MfdFixture, public ::testing::WithParamInterface<PressCase> {};

// Each case runs on a new fixture, so the switches begin at their simulation-start values and no
// press carries over into the next case.
TEST_P(ButtonPressTest, ActsOnButtonDownOnly) {
  const auto& c = GetParam();
  const auto id = Open();
  EXPECT_EQ(world_.PressButton(id, c.button, c.event), c.handled);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((Switches{core_.autoBurn, core_.autoAttitude, core_.bankControl}), c.after);
}

// The case with two event bits for button 2 shows that button-down is tested as a bit, not by
// equality: bankControl still goes from true to false. Buttons 3, 5 and -1 lie outside the range 0
// to 2 and must be turned down without touching a switch.
INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonPressTest,
    ::testing::Values(
        PressCase{0, PANEL_MOUSE_LBDOWN, true, {true, false, true}},
        PressCase{0, PANEL_MOUSE_LBUP, true, {false, false, true}},
        PressCase{0, PANEL_MOUSE_LBPRESSED, true, {false, false, true}},
        PressCase{0, 0, true, {false, false, true}},
        PressCase{1, PANEL_MOUSE_LBDOWN, true, {false, true, true}},
        PressCase{1, PANEL_MOUSE_LBUP, true, {false, false, true}},
        PressCase{2, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBPRESSED, true, {false, false, false}},
        PressCase{3, PANEL_MOUSE_LBDOWN, false, {false, false, true}},
        PressCase{5, PANEL_MOUSE_LBDOWN, false, {false, false, true}},
        PressCase{-1, PANEL_MOUSE_LBDOWN, false, {false, false, true}}));

using MfdButtonsTest = MfdFixture;

TEST_F(MfdButtonsTest, TwoBankPressesRestoreTheSwitchAndNoBankFollowsIt) {
  const auto id = Open();
  // Without auto attitude the words "No Bank" are not drawn, whatever bankControl says.
  core_.autoAttitude = true;
  // Redraws on each call, so it sees the state after the latest press. On this 400 x 400 display
  // the words stand at 400 - 70 = 330 and 400 - 33 = 367.
  auto shows = [&] {
    const auto d = Draw(id);
    return std::find(d.begin(), d.end(), "Text 330 367 No Bank") != d.end();
  };
  ASSERT_TRUE(world_.PressButton(id, 2));
  EXPECT_FALSE(core_.bankControl);
  EXPECT_TRUE(shows());
  ASSERT_TRUE(world_.PressButton(id, 2));
  EXPECT_TRUE(core_.bankControl);
  EXPECT_FALSE(shows());
}

TEST_F(MfdButtonsTest, LabelsAndMenu) {
  const auto id = Open();
  BurnwiseMFD* mfd = Object(id);
  ASSERT_NE(mfd, nullptr);
  EXPECT_STREQ(mfd->ButtonLabel(0), "AB");
  EXPECT_STREQ(mfd->ButtonLabel(1), "AA");
  EXPECT_STREQ(mfd->ButtonLabel(2), "BNK");
  EXPECT_EQ(mfd->ButtonLabel(3), nullptr);
  EXPECT_EQ(mfd->ButtonLabel(5), nullptr);
  EXPECT_EQ(mfd->ButtonLabel(-1), nullptr);

  // A caller may ask for the count alone by passing null.
  EXPECT_EQ(mfd->ButtonMenu(nullptr), 3);
  const MFDBUTTONMENU* menu = nullptr;
  ASSERT_EQ(mfd->ButtonMenu(&menu), 3);
  ASSERT_NE(menu, nullptr);
  const struct {
    const char* line1;
    char selchar;
  } expected[] = {
      {"Toggle Autoburn", 'A'}, {"Toggle Auto Attitude", 'T'}, {"Toggle Bank Control", 'B'}};
  for (int i = 0; i < 3; ++i) {
    // Copies: the host's menu entries are packed, their pointers unaligned.
    const char* line1 = menu[i].line1;
    const char* line2 = menu[i].line2;
    EXPECT_STREQ(line1, expected[i].line1);
    EXPECT_EQ(line2, nullptr);
    EXPECT_EQ(menu[i].selchar, expected[i].selchar);
  }
  // The table is one constant: every display hands out the same one.
  const MFDBUTTONMENU* again = nullptr;
  Object(Open())->ButtonMenu(&again);
  // Compares the addresses, not the contents: a table built per display would fail here.
  EXPECT_EQ(again, menu);
}

TEST_F(MfdButtonsTest, AutoAttitudeOffZeroesTheAttitudeGroupsOfTheBoundVessel) {
  const auto id = Open();
  // The core needs a vessel to command; the test after this one covers the press without it.
  core_.BindVessel(world_.Interface(probe_));
  ASSERT_TRUE(world_.PressButton(id, 1));
  ASSERT_TRUE(core_.autoAttitude);
  VESSEL* v = world_.Interface(probe_);
  // Levels other than zero, so that the zeroing can be seen. The main engine gets a level of its
  // own to show that it is left alone.
  for (int g : kAttitudeGroups) v->SetThrusterGroupLevel(THGROUP_TYPE(g), 0.7);
  v->SetThrusterGroupLevel(THGROUP_MAIN, 0.4);
  // The core keeps its own thrust levels beside the vessel's, and switching off must clear both.
  for (double& l : core_.thrustLevel) l = 0.7;

  ASSERT_TRUE(world_.PressButton(id, 1));
  EXPECT_FALSE(core_.autoAttitude);
  for (int g : kAttitudeGroups) EXPECT_EQ(world_.GroupLevel(probe_, g), 0.0) << "group " << g;
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_MAIN), 0.4);
  for (double l : core_.thrustLevel) EXPECT_EQ(l, 0.0);
}

TEST_F(MfdButtonsTest, AutoAttitudeWithoutAVesselCommandsNothing) {
  const auto id = Open();
  ASSERT_TRUE(world_.PressButton(id, 1));
  // Drops what the first press may have recorded, so that only the press that switches off is
  // judged.
  world_.ClearRecords();
  ASSERT_TRUE(world_.PressButton(id, 1));
  EXPECT_FALSE(core_.autoAttitude);
  EXPECT_TRUE(world_.ThrusterCommands().empty());
}

TEST_F(MfdButtonsTest, MessageProcedureOpensDisplaysOnMessageOneOnly) {
  VESSEL* v = world_.Interface(probe_);
  // Packs the size as 200 * 65536 + 300: width in the low 16 bits, height in the high ones.
  const WPARAM size = WPARAM(300) | (WPARAM(200) << 16);
  for (UINT msg : {0u, 2u, 3u, 0xFFFFFFFFu}) {
    EXPECT_EQ(BurnwiseMFD::MsgProc(msg, 7, size, reinterpret_cast<LPARAM>(v)), 0) << msg;
  }

  // Message 1 comes from the host, which takes the display from the int
  // the procedure returns (Open fails on -1). Width and height come from
  // the low and high halves of wparam.
  const auto id = Open(300, 200);
  ASSERT_NE(world_.MfdObject(id), nullptr);
  core_.autoAttitude = true;
  const auto d = Draw(id);
  // The position proves that both halves arrived: x is 300 - 100 and y is 200 - 19. With
  // bankControl still on, no "No Bank" follows, so this is the last call.
  EXPECT_EQ(d.back(), "Text 200 181 Auto Attitude");
}

}  // namespace
}  // namespace core_test
