// MFD displays: the opened message, redraws through the cairo Sketchpad
// (recorded calls and real pixels), buttons and InvalidateDisplay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/api/HostApi.h"
#include "host/shell/api/Log.h"
#include "host/shell/testapi/TestWorld.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

using simhost::testing::Picture;

struct MfdFixture : ::testing::Test {
  simhost::TestWorld world;
  void SetUp() override {
    simhost::VesselSpec v;
    v.name = "Ship";
    v.emptyMass = 100;
    world.AddVessel(v);
    ASSERT_TRUE(world.LoadModule(TEST_MODULE_PATH));
    world.ClearRecords();
  }
  bool Logged(const std::string& text) const {
    return simhost::testing::Logged(world.LogLines(), text);
  }
};

TEST_F(MfdFixture, OpeningSendsTheSizeAndTheFocusVessel) {
  const simhost::MfdId id = world.OpenMfd("TestLines", 320, 240);
  ASSERT_GE(id, 0);
  EXPECT_NE(world.MfdObject(id), nullptr);
  EXPECT_TRUE(Logged("TestModule: mfd opened 320x240 with vessel"));
  EXPECT_EQ(world.OpenMfd("NoSuchMode"), -1);
  EXPECT_TRUE(Logged("no MFD mode named \"NoSuchMode\""));
}

TEST_F(MfdFixture, ARedrawRecordsTheCallsAndDrawsThePixels) {
  const simhost::MfdId id = world.OpenMfd("TestLines");
  const auto calls = world.Redraw(id);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].op, "Title");
  EXPECT_EQ(calls[0].text, "Test Lines");
  EXPECT_EQ(calls[1].op, "Line");
  EXPECT_EQ(calls[1].x0, 10);
  EXPECT_EQ(calls[1].y0, 100);
  EXPECT_EQ(calls[1].x1, 110);
  EXPECT_EQ(calls[1].y1, 100);
  EXPECT_EQ(calls[2].op, "SetTextColor");
  EXPECT_EQ(calls[2].colour, 0x0000FFu);
  EXPECT_EQ(calls[3].op, "Text");
  EXPECT_EQ(calls[3].text, "hello");
  EXPECT_EQ(calls[3].colour, 0x0000FFu);

  const std::string png = ::testing::TempDir() + "/simhost_mfd_test.png";
  ASSERT_TRUE(world.WritePng(id, png));
  Picture pic(png);
  ASSERT_TRUE(pic.Ok());
  EXPECT_EQ(pic.Width(), 400);
  EXPECT_EQ(pic.Height(), 400);
  // The line: default pen green, both ends included; nothing beside it.
  for (int x : {10, 60, 110}) EXPECT_EQ(pic.Rgb(x, 100), 0x00FF00u) << x;
  EXPECT_EQ(pic.Rgb(9, 100), 0u);
  EXPECT_EQ(pic.Rgb(111, 100), 0u);
  EXPECT_EQ(pic.Rgb(60, 99), 0u);
  EXPECT_EQ(pic.Rgb(60, 101), 0u);
  // The text: red (0x00BBGGRR 0x0000FF) pixels below y = 200 and only there.
  int red = 0, other = 0;
  for (int y = 190; y < 230; ++y) {
    for (int x = 0; x < 120; ++x) {
      const unsigned c = pic.Rgb(x, y);
      if (c == 0xFF0000u) {
        ++red;
        EXPECT_GE(y, 200);
      } else if (c != 0) {
        ++other;
      }
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_EQ(other, 0);
  std::remove(png.c_str());
}

TEST_F(MfdFixture, ButtonsReachTheModeWithBitZeroAndRedrawAtOnce) {
  const simhost::MfdId id = world.OpenMfd("TestLines");
  EXPECT_THAT(world.ButtonLabels(id), ::testing::ElementsAre("ONE", "TWO"));
  world.StartSimulation();
  world.Step(1);  // the periodic redraw of step 0
  world.ClearRecords();
  world.Step(1);
  EXPECT_FALSE(Logged("TestModule: redraw"));  // not due, not invalidated

  EXPECT_TRUE(world.PressButton(id, 1));
  EXPECT_TRUE(Logged("TestModule: button 1 event 1"));
  EXPECT_FALSE(world.PressButton(id, 7));
  EXPECT_FALSE(world.PressButton(id + 100, 0));
  world.ClearRecords();
  world.Step(1);  // the button invalidated the display: redrawn at once
  EXPECT_TRUE(Logged("TestModule: redraw"));
  world.ClearRecords();
  world.Step(1);
  EXPECT_FALSE(Logged("TestModule: redraw"));
  world.EndSimulation();
}

TEST_F(MfdFixture, ClosingDeletesTheDisplay) {
  const simhost::MfdId id = world.OpenMfd("TestLines");
  world.CloseMfd(id);
  EXPECT_EQ(world.MfdObject(id), nullptr);
  EXPECT_TRUE(world.Redraw(id).empty());
  EXPECT_FALSE(world.WritePng(id, ::testing::TempDir() + "/never.png"));
}

// A display that shows what the host's MFD constructor wrote.
struct FieldsMfd : MFD2 {
  using MFD2::MFD2;
  DWORD Width() const { return W; }
  DWORD CharWidth() const { return cw; }
  DWORD CharHeight() const { return ch; }
  VESSEL* Vessel() const { return pV; }
};

// Mode procedures: what each returns for the opened message. The host
// takes the display from the int (the low half of the address on a 64-bit
// host) among the MFD objects made during the call.
int MadeDisplay(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
  if (msg != OAPI_MSG_MFD_OPENED) return 0;
  auto* mfd =
      new FieldsMfd(DWORD(wparam & 0xFFFF), DWORD(wparam >> 16), reinterpret_cast<VESSEL*>(lparam));
  return static_cast<int>(reinterpret_cast<std::intptr_t>(mfd));
}
int NoDisplay(UINT, UINT, WPARAM, LPARAM) { return 0; }
int NotADisplay(UINT, UINT, WPARAM, LPARAM) { return 1; }

TEST_F(MfdFixture, TheDisplayIsTheObjectTheModeMadeForTheIntItReturns) {
  static char made[] = "Made", none[] = "None", other[] = "Other";
  MFDMODESPEC modes[] = {{made, 1, &MadeDisplay}, {none, 2, &NoDisplay}, {other, 3, &NotADisplay}};
  for (MFDMODESPEC& m : modes) ASSERT_NE(oapiRegisterMFDMode(m), 0) << m.name;

  const simhost::MfdId id = world.OpenMfd("Made", 320, 240);
  ASSERT_GE(id, 0);
  const auto* mfd = dynamic_cast<const FieldsMfd*>(world.MfdObject(id));
  ASSERT_NE(mfd, nullptr);
  EXPECT_EQ(mfd->Width(), 320u);
  EXPECT_EQ(mfd->GetHeight(), 240u);
  EXPECT_GT(mfd->CharHeight(), 0u);
  EXPECT_GT(mfd->CharWidth(), 0u);
  EXPECT_NE(mfd->Vessel(), nullptr);  // the focus vessel's interface

  struct Refused {
    const char* mode;
    const char* line;
  };
  for (const Refused& r : {Refused{"None", "MFD mode \"None\" created no display"},
                           Refused{"Other", "MFD mode \"Other\" returned no display it made"}}) {
    EXPECT_EQ(world.OpenMfd(r.mode), -1) << r.mode;
    EXPECT_TRUE(Logged(r.line)) << r.mode;
  }
}

}  // namespace
