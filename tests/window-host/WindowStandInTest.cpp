// The window stand-in's own rules: the dialog template, dialogs built from
// it, frames, parents, visibility, activation, and the console commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/shell/session/ConsoleCommands.h"
#include "host/shell/windows/DialogTemplate.h"
#include "tests/window-host/WindowFixture.h"

// Checks the simulated window API against fixed numbers, from parsing the raw template bytes up to
// driving windows by console text. The parser tests read Resource_172 directly, while the dialog
// tests reach a template through oapiOpenDialogEx with the id 172. Messages sent to dialogs are
// logged by RecordingDialogProc into DialogMessages(), and those sent to plain windows are read
// from the fixture's Messages(). Both logs keep growing, so a test clears the log before the step
// whose messages it counts. Sends are checked straight after the call, with no message pump in
// between.
extern "C" const ResourceData Resource_172;

namespace burnwise::test {
namespace {

using simhost::windows::DialogTemplate;
using simhost::windows::ParseDialogTemplate;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The parse is asserted, not just expected, because the field checks below mean nothing if it
// failed.
TEST(DialogTemplate, TheModulesResourceHoldsTheHostDialog) {
  DialogTemplate t;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(Resource_172.bytes, Resource_172.size, t, error)) << error;
  EXPECT_EQ(t.helpId, 0u);
  EXPECT_EQ(t.exStyle, 0x00000080u);
  EXPECT_EQ(t.style, 0x80CC0844u);
  EXPECT_EQ(t.controlCount, 0);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(t.cx, 186);
  EXPECT_EQ(t.cy, 90);
  EXPECT_EQ(t.menu, "");
  EXPECT_EQ(t.windowClass, "");
  EXPECT_EQ(t.title, "Dialog");
  EXPECT_EQ(t.pointSize, 10);
  EXPECT_EQ(t.weight, 400);
  EXPECT_FALSE(t.italic);
  EXPECT_EQ(t.charset, 1);
  EXPECT_EQ(t.typeface, "Courier New");
}

TEST(DialogTemplate, EveryTruncationAndAWrongSignatureFail) {
  const BYTE* bytes = Resource_172.bytes;
  // The loop stops one byte short of the full size, so it also shows that the last byte of the
  // resource is needed.
  for (DWORD n = 0; n < Resource_172.size; ++n) {
    DialogTemplate t;
    // A marker value: a failed parse must leave the caller's struct as it was, even when the cut
    // comes after the title.
    t.title = "untouched";
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(bytes, n, t, error)) << n;
    EXPECT_THAT(error, HasSubstr("at byte")) << n;
    EXPECT_EQ(t.title, "untouched");
  }
  std::vector<BYTE> plain(bytes, bytes + Resource_172.size);
  // The extended form has 0xFFFF in its second 16-bit word, bytes 2 and 3. Clearing byte 2 breaks
  // that mark while the length stays right, so the error must be about the form and not about a
  // truncation.
  plain[2] = 0;  // a DLGTEMPLATE, not the extended form
  DialogTemplate t;
  std::string error;
  EXPECT_FALSE(ParseDialogTemplate(plain.data(), plain.size(), t, error));
  EXPECT_THAT(error, HasSubstr("not an extended dialog template"));
}

std::vector<Message>& DialogMessages() {
  static std::vector<Message> messages;
  return messages;
}

// Records first and then hands the message to the default handling, since that call may destroy
// the dialog. The result is passed on unchanged, so the tests see the default behaviour. The
// rectangle field stays empty here.
INT_PTR RecordingDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogMessages().push_back({hDlg, msg, wParam, lParam, {}});
  return oapiDefDialogProc(hDlg, msg, wParam, lParam);
}

class DialogTest : public WindowTest {
 protected:
  // The log is a function-level static that outlives each test, so it has to be emptied here or
  // the message counts would depend on test order.
  void SetUp() override {
    WindowTest::SetUp();
    DialogMessages().clear();
  }
};

// 10-point font: base units 7 x 13, so 186 x 90 dialog units are a client
// area of 326 x 146 pixels; the frame adds 8 px on each side and a 17 px
// tool-window caption, and the dialog is centred on the 1920 x 1080 screen.
TEST_F(DialogTest, OpensFromTheTemplateAndIsShownBeforeReturning) {
  int context = 0;
  // The last argument comes back as the lParam of WM_INITDIALOG, which is how a dialog procedure
  // receives its context.
  HWND d = oapiOpenDialogEx(ThisInstance(), 172, &RecordingDialogProc, 0, &context);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(DialogMessages().size(), 3u);
  EXPECT_EQ(DialogMessages()[0].msg, WM_INITDIALOG);
  EXPECT_EQ(DialogMessages()[0].lParam, reinterpret_cast<LPARAM>(&context));
  EXPECT_EQ(DialogMessages()[1].msg, WM_SHOWWINDOW);
  EXPECT_EQ(DialogMessages()[1].wParam, 1u);
  EXPECT_EQ(DialogMessages()[2].msg, WM_ACTIVATE);

  // Widths are 186 * 7 / 4 = 325.5, rounded to 326, and heights 90 * 13 / 8 = 146.25, rounded to
  // 146.
  EXPECT_TRUE(SameRect(ClientRect(d), RECT{0, 0, 326, 146}));
  // The outer size is 326 + 16 = 342 by 146 + 16 + 17 = 179. Centring gives (1920 - 342) / 2 = 789
  // and (1080 - 179) / 2 = 450.5, cut to 450.
  EXPECT_TRUE(SameRect(WindowRect(d), RECT{789, 450, 789 + 342, 450 + 179}));
  // The template's style lacks WS_VISIBLE; showing the dialog adds that bit to what GetWindowLongA
  // reports.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(d, GWL_STYLE)), 0x80CC0844u | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(d, GWL_EXSTYLE)), 0x80u);
  EXPECT_EQ(Text(d), "Dialog");
  EXPECT_EQ(simhost::windows::ActiveWindow(), d);

  // Without flag 1 one dialog of a resource at a time; with it, several.
  EXPECT_EQ(oapiOpenDialogEx(ThisInstance(), 172, &RecordingDialogProc, 0), nullptr);
  HWND second = oapiOpenDialogEx(ThisInstance(), 172, &RecordingDialogProc, 1);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, d);

  oapiCloseDialog(d);
  EXPECT_FALSE(IsWindow(d));
  oapiCloseDialog(d);  // closes nothing (the host logs it)
  EXPECT_TRUE(IsWindow(second));
}

TEST_F(DialogTest, MissingResourcesAndProceduresOpenNothing) {
  // Each call spoils one argument: the resource id, the module, then the procedure. Flag 1 rules
  // out the one-at-a-time limit as the reason for a null result.
  EXPECT_EQ(oapiOpenDialogEx(ThisInstance(), 173, &RecordingDialogProc, 1), nullptr);
  EXPECT_EQ(oapiOpenDialogEx(nullptr, 172, &RecordingDialogProc, 1), nullptr);
  EXPECT_EQ(oapiOpenDialogEx(ThisInstance(), 172, nullptr, 1), nullptr);
  EXPECT_TRUE(simhost::windows::ListWindows().empty());
  EXPECT_TRUE(DialogMessages().empty());
}

TEST_F(DialogTest, CancelClosesTheDialogButCloseLeavesItToItsOwner) {
  HWND d = oapiOpenDialogEx(ThisInstance(), 172, &RecordingDialogProc, 1);
  SendMessageA(d, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(d));
  SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(d));
}

TEST(WindowFrames, AdjustWindowRectFollowsTheFrameRule) {
  struct Case {
    DWORD style;
    DWORD exStyle;
    BOOL menu;
    RECT expected;
  };
  // From these rows: a plain border adds 1 px per side, a caption frame 3 and a sizing frame 8.
  // Above that, a caption takes 23 px, or 17 with WS_EX_TOOLWINDOW, and a menu 20. The last row's
  // top is 100 - 3 - 23 - 20 = 54.
  const Case cases[] = {
      {WS_POPUP, 0, FALSE, {100, 100, 200, 200}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {99, 99, 201, 201}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, FALSE, {97, 74, 203, 203}},
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, FALSE, {92, 69, 208, 208}},
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_EX_TOOLWINDOW, FALSE, {92, 75, 208, 208}},
      {WS_POPUP | WS_CAPTION, 0, TRUE, {97, 54, 203, 203}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    RECT r{100, 100, 200, 200};
    AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle);
    EXPECT_TRUE(SameRect(r, c.expected));
  }
  RECT plain{100, 100, 200, 200};
  AdjustWindowRect(&plain, WS_POPUP | WS_CAPTION | WS_THICKFRAME, FALSE);
  EXPECT_TRUE(SameRect(plain, cases[3].expected));  // no extended style
}

TEST_F(WindowTest, ParentsPlaceChildrenAndDestroyThemFirstParentThenChild) {
  HWND parent = MakeWindow(100, 100, 300, 300, "", WS_POPUP | WS_CAPTION);
  // Once parented, the child's left edge is 100 + 3 + 10 = 113 and its top 100 + 3 + 23 + 20 =
  // 146; its 50 x 40 size stays.
  HWND child = MakeWindow(10, 20, 50, 40);
  HWND grandchild = MakeWindow(1, 2, 3, 4);
  EXPECT_EQ(SetParent(child, parent), nullptr);
  EXPECT_EQ(SetParent(grandchild, child), nullptr);
  // A child's numbers are relative to its parent's client area (3 + 23 px in).
  EXPECT_TRUE(SameRect(WindowRect(child), RECT{113, 146, 163, 186}));
  // Null is also what SetParent returns for a window that had no parent, so the GetParent check
  // below is what proves the refusal.
  EXPECT_EQ(SetParent(parent, grandchild), nullptr);  // no cycles
  EXPECT_EQ(GetParent(parent), nullptr);

  Messages().clear();
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_THAT(CodesOf(parent), ElementsAre(WM_DESTROY));
  // One WM_DESTROY per window, from the top of the tree down.
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[1].hWnd, child);
  EXPECT_EQ(Messages()[2].hWnd, grandchild);
  EXPECT_FALSE(IsWindow(child) || IsWindow(grandchild));
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowTest, ShowWindowReportsChangesAndActivatesTopLevelWindows) {
  HWND a = MakeWindow(0, 0, 10, 10);
  HWND b = MakeWindow(0, 0, 10, 10);
  Messages().clear();
  // The return value is the earlier visibility, not success: false for the first show, true for
  // the repeat.
  EXPECT_FALSE(ShowWindow(a, SW_SHOW));
  EXPECT_TRUE(ShowWindow(a, SW_SHOW));  // already shown: no second message
  EXPECT_THAT(CodesOf(a), ElementsAre(WM_SHOWWINDOW, WM_ACTIVATE));

  Messages().clear();
  ShowWindow(b, SW_SHOW);
  // The first entry is b's own WM_SHOWWINDOW; the activation change follows it.
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[1].hWnd, a);  // the old window is deactivated first
  EXPECT_EQ(Messages()[1].wParam, WA_INACTIVE);
  // The lParam names the other window in the change, here the one taking over.
  EXPECT_EQ(Messages()[1].lParam, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(Messages()[2].hWnd, b);
  EXPECT_EQ(Messages()[2].wParam, WA_ACTIVE);

  // Visibility is not a style that SetWindowLongA can change.
  SetWindowLongA(b, GWL_STYLE, 0);
  EXPECT_TRUE(IsWindowVisible(b));
}

TEST_F(WindowTest, WindowTextIsCutToTheBuffer) {
  HWND a = MakeWindow(0, 0, 10, 10, "abcdef");
  // Filled without a terminator, so reading "abc" back proves that one was written: a size of 4
  // leaves room for 3 characters.
  char buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetWindowTextA(a, buf, 4), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetWindowTextA(a, buf, 0), 0);
  // A null handle yields length 0 and an empty string, so the caller doesn't go on reading the
  // earlier "abc".
  EXPECT_EQ(GetWindowTextA(nullptr, buf, 4), 0);
  EXPECT_STREQ(buf, "");
}

// The true result means only that the command name is known. A command that fails still returns
// true and reports its error in the text.
std::string Console(const std::string& name, const std::string& args) {
  std::ostringstream out;
  EXPECT_TRUE(simhost::RunConsoleCommand(name, args, out));
  return out.str();
}

// Kept at namespace scope so that the callback needs no capture and can convert to a plain
// function pointer.
int commandRuns = 0;

TEST_F(WindowTest, ConsoleRunsCommandsAndActsOnWindows) {
  static char label[] = "Probe", description[] = "a test";
  DWORD id = oapiRegisterCustomCmd(
      label, description, [](void*) { ++commandRuns; }, nullptr);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Console("cmd", "Probe"), "cmd: Probe done\n");
  EXPECT_EQ(commandRuns, 1);
  EXPECT_EQ(Console("cmd", "Nothing"),
            "error: no custom command \"Nothing\" (cmd alone lists them)\n");
  EXPECT_TRUE(oapiUnregisterCustomCmd(static_cast<int>(id)));
  EXPECT_EQ(Console("cmd", "Probe"), "error: no custom command \"Probe\" (cmd alone lists them)\n");
  // Still 1: the unregistered command was not run again.
  EXPECT_EQ(commandRuns, 1);

  // WS_POPUP alone has no frame, so the listing shows the same 100 x 50 for the outer rectangle
  // and the client area.
  HWND a = MakeWindow(10, 20, 100, 50, "Hello there", WS_POPUP);
  std::ostringstream handle;
  handle << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(a);
  EXPECT_THAT(Console("windows", ""),
              HasSubstr("window " + handle.str() + " parent 0x0 class RecordingWindow style " +
                        "0x80000000 exstyle 0x00000000 rect 10 20 110 70 client 100 50 visible 0 " +
                        "text \"Hello there\"\nwindows: 1\n"));

  Messages().clear();
  // The command only delivers WM_CLOSE; the window survives it and is used again for the size
  // command below.
  EXPECT_EQ(Console("window", "close " + handle.str()), "window close " + handle.str() + " done\n");
  EXPECT_THAT(CodesOf(a), ElementsAre(WM_CLOSE));
  Messages().clear();
  // The last four numbers are edges, not a position and size: 10 20 210 120 makes a window of 200
  // x 100. The same rectangle must arrive with WM_SIZING and become the window's own.
  Console("window", "size " + handle.str() + " 8 10 20 210 120");
  ASSERT_THAT(CodesOf(a), ElementsAre(WM_SIZING));
  EXPECT_TRUE(SameRect(Messages()[0].rect, RECT{10, 20, 210, 120}));
  EXPECT_TRUE(SameRect(WindowRect(a), RECT{10, 20, 210, 120}));
  EXPECT_EQ(Console("window", "close 0x2"), "error: window close 0x2: no such window\n");
  EXPECT_THAT(Console("window", "wobble"), ::testing::StartsWith("error: window needs"));
}

}  // namespace
}  // namespace burnwise::test
