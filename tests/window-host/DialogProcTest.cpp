// The module's hosting rules, run in-process against the window stand-in:
// the dialog procedure, the two window maps and the pending window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "tests/window-host/WindowFixture.h"
#include "window-host/native/DialogProc.h"
#include "window-host/native/Wrapper.h"

DLLCLBK void InitModule(HINSTANCE hModule);
DLLCLBK void ExitModule(HINSTANCE hModule);
DLLCLBK char* ModuleDate();

namespace burnwise::test {
namespace {

using Burnwise::Client::GcRoot;
using Burnwise::Client::MsgProc;
using Burnwise::Client::Wrapper;
using ::testing::ElementsAre;

// A bridge without an application: hosting works, Open and Init do nothing.
class HostingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_hInst = ThisInstance();
    bridge = std::make_unique<Wrapper>(GcRoot{});
    Burnwise::Client::wrapper = bridge.get();
  }
  void TearDown() override {
    WindowTest::TearDown();
    bridge.reset();
    Burnwise::Client::wrapper = nullptr;
  }

  // Hosts w and returns its new dialog (the parent it was moved into).
  HWND Host(HWND w) {
    bridge->CreateUnmanagedDialog(w);
    return GetParent(w);
  }

  std::unique_ptr<Wrapper> bridge;
};

// A 400 x 300 window at (200, 150) in a dialog: the dialog is the window's
// rectangle widened by a caption frame without sizing border (3 px border,
// 23 px caption); the dialog's own client area is its rectangle less its
// sizing frame (8 px) and tool-window caption (17 px).
constexpr RECT kDialogRect{197, 124, 603, 453};
constexpr RECT kDialogClient{0, 0, 406 - 16, 329 - 8 - 17 - 8};

TEST_F(HostingTest, EmbedsTheWindowInADialogSizedAroundIt) {
  HWND a = MakeWindow(200, 150, 400, 300, "Planner");
  Messages().clear();
  bridge->CreateUnmanagedDialog(a);
  HWND d = GetParent(a);
  ASSERT_NE(d, nullptr);

  EXPECT_THAT(CodesOf(a), ElementsAre(WM_SHOWWINDOW, WM_SIZING, WM_ACTIVATE));
  auto got = MessagesOf(a);
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[1].wParam, WMSZ_BOTTOMRIGHT);
  EXPECT_TRUE(SameRect(got[1].rect, kDialogClient));
  EXPECT_EQ(got[2].wParam, WA_ACTIVE);

  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(a, GWL_STYLE)), 0x00CF0000u | WS_CHILD | WS_VISIBLE);
  EXPECT_TRUE(SameRect(WindowRect(d), kDialogRect));
  EXPECT_TRUE(SameRect(ClientRect(d), kDialogClient));
  EXPECT_EQ(Text(d), "Planner");
  EXPECT_TRUE(IsWindowVisible(d));
  // The window keeps its own numbers, now inside the dialog's client area.
  EXPECT_TRUE(SameRect(WindowRect(a),
                       RECT{200 + 197 + 8, 150 + 124 + 8 + 17, 600 + 197 + 8, 450 + 124 + 8 + 17}));

  EXPECT_EQ(bridge->DialogByManaged(), (std::map<HWND, HWND>{{a, d}}));
  EXPECT_EQ(bridge->ManagedByDialog(), (std::map<HWND, HWND>{{d, a}}));
  EXPECT_EQ(bridge->PendingManaged(), nullptr);
}

// While the second dialog opens, the first one is deactivated: that message
// goes to the window being hosted, since the pending window answers every
// lookup. Afterwards each dialog forwards only to its own window.
TEST_F(HostingTest, TwoDialogsForwardOnlyToTheirOwnWindows) {
  HWND a = MakeWindow(10, 10, 200, 100);
  HWND b = MakeWindow(300, 10, 200, 100);
  HWND d1 = Host(a);
  Messages().clear();
  HWND d2 = Host(b);
  ASSERT_NE(d1, d2);
  EXPECT_THAT(CodesOf(a), ElementsAre());
  EXPECT_THAT(CodesOf(b), ElementsAre(WM_SHOWWINDOW, WM_SIZING, WM_ACTIVATE, WM_ACTIVATE));
  auto bGot = MessagesOf(b);
  EXPECT_EQ(bGot[2].wParam, WA_INACTIVE);  // the first dialog's deactivation
  EXPECT_EQ(bGot[2].lParam, reinterpret_cast<LPARAM>(d2));
  EXPECT_EQ(bGot[3].wParam, WA_ACTIVE);

  struct Case {
    HWND dialog;
    UINT msg;
    WPARAM wParam;
    HWND expected;
  };
  RECT drag{0, 0, 999, 999};
  for (const Case& c : {Case{d1, WM_ACTIVATE, WA_ACTIVE, a}, Case{d2, WM_ACTIVATE, WA_INACTIVE, b},
                        Case{d1, WM_SIZING, WMSZ_LEFT, a}, Case{d2, WM_SIZING, WMSZ_TOP, b},
                        Case{d1, WM_CLOSE, 0, a}, Case{d2, WM_CLOSE, 0, b}}) {
    SCOPED_TRACE(c.msg);
    Messages().clear();
    SendMessageA(c.dialog, c.msg, c.wParam, reinterpret_cast<LPARAM>(&drag));
    ASSERT_EQ(Messages().size(), 1u);
    const Message& m = Messages()[0];
    EXPECT_EQ(m.hWnd, c.expected);
    EXPECT_EQ(m.msg, c.msg);
    EXPECT_EQ(m.wParam, c.wParam);
    if (c.msg == WM_SIZING) {
      EXPECT_TRUE(SameRect(m.rect, ClientRect(c.dialog)));  // not the drag rectangle
    } else {
      EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&drag));
    }
  }
}

TEST_F(HostingTest, HiddenShowAndDialogsWithoutWindowChangeNothing) {
  HWND a = MakeWindow(50, 60, 200, 100, "A");
  HWND d = Host(a);
  RECT dialogBefore = WindowRect(d), windowBefore = WindowRect(a);
  Messages().clear();
  MsgProc(d, WM_SHOWWINDOW, 0, 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(SameRect(WindowRect(d), dialogBefore));
  EXPECT_TRUE(SameRect(WindowRect(a), windowBefore));

  // A dialog that hosts nothing: shown, activated and sized without a
  // window to forward to, and left where the host put it.
  HWND empty = oapiOpenDialogEx(g_hInst, Burnwise::Client::kHostDialogResource, &MsgProc, 1);
  ASSERT_NE(empty, nullptr);
  RECT placed = WindowRect(empty);
  Messages().clear();
  RECT drag{0, 0, 10, 10};
  EXPECT_EQ(MsgProc(empty, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&drag)),
            oapiDefDialogProc(empty, WM_SIZING, WMSZ_RIGHT, 0));
  MsgProc(empty, WM_SHOWWINDOW, 1, 0);
  MsgProc(empty, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(SameRect(WindowRect(empty), placed));
  EXPECT_EQ(MsgProc(empty, WM_INITDIALOG, 0, 0), oapiDefDialogProc(empty, WM_INITDIALOG, 0, 0));
}

TEST_F(HostingTest, CloseForgetsOnlyThatPair) {
  HWND a = MakeWindow(0, 0, 100, 100);
  HWND b = MakeWindow(0, 0, 100, 100);
  HWND stranger = MakeWindow(0, 0, 100, 100);
  HWND da = Host(a);
  HWND db = Host(b);

  bridge->CloseUnmanagedDialog(stranger);
  EXPECT_EQ(bridge->DialogByManaged(), (std::map<HWND, HWND>{{a, da}, {b, db}}));
  EXPECT_EQ(bridge->ManagedByDialog(), (std::map<HWND, HWND>{{da, a}, {db, b}}));

  bridge->CloseUnmanagedDialog(a);
  EXPECT_EQ(bridge->DialogByManaged(), (std::map<HWND, HWND>{{b, db}}));
  EXPECT_EQ(bridge->ManagedByDialog(), (std::map<HWND, HWND>{{db, b}}));
  EXPECT_FALSE(IsWindow(da));
  EXPECT_FALSE(IsWindow(a));  // destroyed with the dialog it was a child of
  EXPECT_TRUE(IsWindow(db));

  bridge->CloseUnmanagedDialog(a);  // a second close finds nothing
  EXPECT_EQ(bridge->DialogByManaged().size(), 1u);
}

TEST_F(HostingTest, HostingTwiceMovesTheWindowAndCloseClosesOnlyTheSecondDialog) {
  HWND a = MakeWindow(0, 0, 100, 100);
  HWND d1 = Host(a);
  HWND d2 = Host(a);
  ASSERT_NE(d1, d2);
  EXPECT_EQ(GetParent(a), d2);
  EXPECT_EQ(bridge->DialogByManaged(), (std::map<HWND, HWND>{{a, d2}}));
  EXPECT_EQ(bridge->ManagedByDialog(), (std::map<HWND, HWND>{{d1, a}, {d2, a}}));

  bridge->CloseUnmanagedDialog(a);
  EXPECT_TRUE(IsWindow(d1));
  EXPECT_FALSE(IsWindow(d2));
  EXPECT_TRUE(bridge->DialogByManaged().empty());
  EXPECT_EQ(bridge->ManagedByDialog(), (std::map<HWND, HWND>{{d1, a}}));
}

TEST_F(HostingTest, TitleIsCutToItsFirst1023Characters) {
  for (size_t length : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{3000}}) {
    SCOPED_TRACE(length);
    std::string title;
    for (size_t i = 0; i < length; ++i) title.push_back(static_cast<char>('a' + i % 26));
    HWND a = MakeWindow(0, 0, 100, 100, title.c_str());
    HWND d = Host(a);
    EXPECT_EQ(Text(d), title.substr(0, 1023));
    bridge->CloseUnmanagedDialog(a);
  }
}

TEST(ModuleEntry, RegistersTheCommandAndWithdrawsItAtUnload) {
  InitModule(ThisInstance());
  EXPECT_EQ(g_hInst, ThisInstance());
  auto commands = simhost::windows::CustomCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].label, "Burnwise");
  EXPECT_EQ(commands[0].description, "Burnwise.\r\nDisplays the Burnwise window inside Orbiter.");
  EXPECT_EQ(commands[0].id, g_dwCmd);
  EXPECT_STREQ(ModuleDate(), "Nov 14 2010");
  ExitModule(ThisInstance());
  EXPECT_TRUE(simhost::windows::CustomCommands().empty());
}

}  // namespace
}  // namespace burnwise::test
