// The window host's dialogs on Windows' own windows (Wine's user32 under
// Xvfb): the module's dialog procedure and bridge, compiled into this test,
// host real windows in dialogs that winhost's oapiOpenDialogEx makes from
// the dialog template resource of the built BurnwiseDlg.dll. Expected sizes
// come from the system's own frame metrics, never from constants.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/winhost/HostDialogs.h"
#include "testkit/SimProcess.h"
#include "tests/winhost/WindowMetrics.h"
#include "window-host/native/DialogProc.h"
#include "window-host/native/Wrapper.h"

namespace burnwise::test {
namespace {

using Burnwise::Client::GcRoot;
using Burnwise::Client::Wrapper;
using ::testing::ElementsAre;

struct Message {
  HWND hWnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  RECT rect;  // what lparam pointed to, for WM_SIZING
};

std::vector<Message>& Messages() {
  static std::vector<Message> messages;
  return messages;
}

// The messages the module sends or forwards to a hosted window; Windows
// sends a window many more of its own while it is moved into a dialog.
bool Watched(UINT msg) {
  return msg == WM_ACTIVATE || msg == WM_CLOSE || msg == WM_SIZING || msg == WM_SHOWWINDOW;
}

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Watched(msg)) {
    RECT r{};
    if (msg == WM_SIZING && lParam != 0) r = *reinterpret_cast<RECT*>(lParam);
    Messages().push_back({hWnd, msg, wParam, lParam, r});
  }
  // Closing is the application's decision: WM_CLOSE destroys nothing here.
  if (msg == WM_CLOSE) return 0;
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

std::vector<Message> MessagesOf(HWND hWnd, UINT msg) {
  std::vector<Message> mine;
  for (const Message& m : Messages()) {
    if (m.hWnd == hWnd && m.msg == msg) mine.push_back(m);
  }
  return mine;
}

RECT WindowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

RECT ClientRect(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}

std::string Text(HWND h) {
  std::vector<char> buf(8192);
  const int n = GetWindowTextA(h, buf.data(), static_cast<int>(buf.size()));
  return std::string(buf.data(), static_cast<size_t>(n));
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
DWORD ExStyle(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)); }

class DialogHosting : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "BurnwiseRecordingWindow";
  // A top-level window with a caption and sizing frame, as applications have.
  static constexpr DWORD kAppStyle = WS_OVERLAPPEDWINDOW;

  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The dialog template is the built module's own resource.
    const auto dll = std::filesystem::path(RequiredEnv("BURNWISE_SIM_ROOT")) / "Modules" /
                     "Plugin" / "BurnwiseDlg.dll";
    module_ = LoadLibraryExA(dll.string().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << dll.string() << ": error " << GetLastError();
  }

  void SetUp() override {
    ASSERT_NE(module_, nullptr);
    g_hInst = module_;
    bridge_ = std::make_unique<Wrapper>(GcRoot{});
    Burnwise::Client::wrapper = bridge_.get();
    Messages().clear();
  }

  void TearDown() override {
    for (HWND d : winhost::HostDialogs()) DestroyWindow(d);
    for (HWND w : windows_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    winhost::PumpWindowMessages();
    Burnwise::Client::wrapper = nullptr;
    bridge_.reset();
    Messages().clear();
  }

  // A hidden top-level application window.
  HWND MakeWindow(int x, int y, int width, int height, const char* title = "") {
    HWND h = CreateWindowExA(0, kClass, title, kAppStyle, x, y, width, height, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(h, nullptr);
    windows_.push_back(h);
    return h;
  }

  // Hosts w; its new dialog, the parent it was moved into.
  HWND Host(HWND w) {
    bridge_->CreateUnmanagedDialog(w);
    winhost::PumpWindowMessages();
    return GetParent(w);
  }

  static inline HMODULE module_ = nullptr;
  std::unique_ptr<Wrapper> bridge_;
  std::vector<HWND> windows_;
};

TEST_F(DialogHosting, EmbedsTheWindowAsAChildInADialogSizedAroundIt) {
  HWND a = MakeWindow(200, 150, 400, 300, "Planner");
  const DWORD styleBefore = Style(a);
  const RECT before = WindowRect(a);
  Messages().clear();
  HWND d = Host(a);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(winhost::IsHostDialog(d));

  // Child style added and nothing else changed but the visibility.
  EXPECT_EQ(Style(a), styleBefore | WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(GetAncestor(a, GA_PARENT), d);
  EXPECT_TRUE(IsWindowVisible(d));
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_EQ(Text(d), "Planner");

  // The dialog: the window's rectangle widened by a caption frame without
  // sizing border; its client area: that less its own frame, which has one.
  const RECT expected = DialogAround(before);
  EXPECT_TRUE(SameRect(WindowRect(d), expected));
  const RECT client = ClientFor(Style(d), ExStyle(d), expected.right - expected.left,
                                expected.bottom - expected.top);
  EXPECT_TRUE(SameRect(ClientRect(d), client));
  EXPECT_NE(Style(d) & WS_THICKFRAME, 0u);
  EXPECT_NE(ExStyle(d) & WS_EX_TOOLWINDOW, 0u);
  // The sizing frame and the tool caption are the system's metrics.
  EXPECT_EQ(client.right, expected.right - expected.left - 2 * GetSystemMetrics(SM_CXSIZEFRAME));
  EXPECT_EQ(client.bottom, expected.bottom - expected.top - 2 * GetSystemMetrics(SM_CYSIZEFRAME) -
                               GetSystemMetrics(SM_CYSMCAPTION));

  // The window keeps its numbers, now inside the dialog's client area.
  POINT origin{0, 0};
  ClientToScreen(d, &origin);
  EXPECT_TRUE(SameRect(WindowRect(a), RECT{origin.x + before.left, origin.y + before.top,
                                           origin.x + before.right, origin.y + before.bottom}));

  // The show reached the window before the maps held it; then one WM_SIZING
  // with the dialog's client rectangle.
  ASSERT_FALSE(MessagesOf(a, WM_SHOWWINDOW).empty());
  EXPECT_EQ(MessagesOf(a, WM_SHOWWINDOW)[0].wParam, 1u);
  const auto sizing = MessagesOf(a, WM_SIZING);
  ASSERT_EQ(sizing.size(), 1u);
  EXPECT_EQ(sizing[0].wParam, static_cast<WPARAM>(WMSZ_BOTTOMRIGHT));
  EXPECT_TRUE(SameRect(sizing[0].rect, client));

  EXPECT_EQ(bridge_->DialogByManaged(), (std::map<HWND, HWND>{{a, d}}));
  EXPECT_EQ(bridge_->ManagedByDialog(), (std::map<HWND, HWND>{{d, a}}));
  EXPECT_EQ(bridge_->PendingManaged(), nullptr);
}

TEST_F(DialogHosting, SizingSendsTheDialogsNewClientAreaNotTheDragRectangle) {
  HWND a = MakeWindow(100, 100, 300, 200);
  HWND d = Host(a);
  ASSERT_NE(d, nullptr);
  struct Case {
    WPARAM edge;
    int width, height;  // the dialog's new size
  };
  for (const Case& c : {Case{WMSZ_RIGHT, 500, 320}, Case{WMSZ_BOTTOM, 500, 480},
                        Case{WMSZ_BOTTOMRIGHT, 260, 200}}) {
    SCOPED_TRACE(c.edge);
    const RECT at = WindowRect(d);
    RECT drag{at.left, at.top, at.left + c.width, at.top + c.height};
    // As the system does while the user drags: WM_SIZING, then the new size.
    Messages().clear();
    SendMessageA(d, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&drag));
    SetWindowPos(d, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(d, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&drag));
    const auto sizing = MessagesOf(a, WM_SIZING);
    ASSERT_EQ(sizing.size(), 2u);
    EXPECT_EQ(sizing[1].wParam, c.edge);
    EXPECT_TRUE(SameRect(sizing[1].rect, ClientFor(Style(d), ExStyle(d), c.width, c.height)));
    EXPECT_TRUE(SameRect(sizing[1].rect, ClientRect(d)));
  }
}

// Each dialog forwards to its own window only, whether the message comes
// from the window manager (activation moving between the dialogs) or is
// sent to the dialog.
TEST_F(DialogHosting, TwoDialogsForwardOnlyToTheirOwnWindows) {
  HWND a = MakeWindow(10, 10, 200, 100);
  HWND b = MakeWindow(300, 10, 200, 100);
  HWND da = Host(a);
  HWND db = Host(b);
  ASSERT_NE(da, nullptr);
  ASSERT_NE(db, nullptr);
  ASSERT_NE(da, db);

  Messages().clear();
  ASSERT_NE(SetActiveWindow(da), nullptr);
  winhost::PumpWindowMessages();
  const auto toA = MessagesOf(a, WM_ACTIVATE);
  const auto toB = MessagesOf(b, WM_ACTIVATE);
  ASSERT_FALSE(toA.empty());
  ASSERT_FALSE(toB.empty());
  EXPECT_NE(LOWORD(toA.back().wParam), WA_INACTIVE);
  EXPECT_EQ(LOWORD(toB.back().wParam), WA_INACTIVE);

  struct Case {
    HWND dialog;
    UINT msg;
    WPARAM wParam;
    HWND expected;
  };
  RECT drag{0, 0, 999, 999};
  for (const Case& c : {Case{da, WM_ACTIVATE, WA_ACTIVE, a}, Case{db, WM_ACTIVATE, WA_INACTIVE, b},
                        Case{da, WM_SIZING, WMSZ_LEFT, a}, Case{db, WM_SIZING, WMSZ_TOP, b},
                        Case{da, WM_CLOSE, 0, a}, Case{db, WM_CLOSE, 0, b}}) {
    SCOPED_TRACE(c.msg);
    Messages().clear();
    SendMessageA(c.dialog, c.msg, c.wParam, reinterpret_cast<LPARAM>(&drag));
    ASSERT_EQ(Messages().size(), 1u);
    const Message& m = Messages()[0];
    EXPECT_EQ(m.hWnd, c.expected);
    EXPECT_EQ(m.msg, c.msg);
    EXPECT_EQ(m.wParam, c.wParam);
    if (c.msg == WM_SIZING) {
      EXPECT_TRUE(SameRect(m.rect, ClientRect(c.dialog)));
    } else {
      EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&drag));
    }
  }
}

// Windows' dialog manager answers a close the dialog procedure leaves to
// it with the cancel command, and the host's default processing closes the
// dialog on cancel: the close box closes the dialog and the window in it.
TEST_F(DialogHosting, TheCloseBoxForwardsTheCloseAndThenClosesTheDialog) {
  HWND a = MakeWindow(0, 0, 120, 80);
  HWND d = Host(a);
  ASSERT_NE(d, nullptr);
  Messages().clear();
  SendMessageA(d, WM_CLOSE, 0, 0);
  EXPECT_EQ(MessagesOf(a, WM_CLOSE).size(), 1u);
  winhost::PumpWindowMessages();
  EXPECT_FALSE(IsWindow(d));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(winhost::IsHostDialog(d));
}

TEST_F(DialogHosting, CloseClosesOnlyThatDialogAndForgetsOnlyThatPair) {
  HWND a = MakeWindow(0, 0, 100, 100);
  HWND b = MakeWindow(0, 0, 100, 100);
  HWND stranger = MakeWindow(0, 0, 100, 100);
  HWND da = Host(a);
  HWND db = Host(b);

  bridge_->CloseUnmanagedDialog(stranger);
  EXPECT_TRUE(IsWindow(stranger));
  EXPECT_EQ(bridge_->DialogByManaged(), (std::map<HWND, HWND>{{a, da}, {b, db}}));

  bridge_->CloseUnmanagedDialog(a);
  EXPECT_EQ(bridge_->DialogByManaged(), (std::map<HWND, HWND>{{b, db}}));
  EXPECT_EQ(bridge_->ManagedByDialog(), (std::map<HWND, HWND>{{db, b}}));
  EXPECT_FALSE(IsWindow(da));
  EXPECT_FALSE(IsWindow(a));  // destroyed with the dialog it was a child of
  EXPECT_TRUE(IsWindow(db));
  EXPECT_THAT(winhost::HostDialogs(), ElementsAre(db));
}

TEST_F(DialogHosting, TitleIsCutToItsFirst1023Characters) {
  for (size_t length : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{3000}}) {
    SCOPED_TRACE(length);
    std::string title;
    for (size_t i = 0; i < length; ++i) title.push_back(static_cast<char>('a' + i % 26));
    HWND a = MakeWindow(0, 0, 100, 100, title.c_str());
    HWND d = Host(a);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d), title.substr(0, 1023));
    bridge_->CloseUnmanagedDialog(a);
  }
}

}  // namespace
}  // namespace burnwise::test
