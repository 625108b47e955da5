// Every function of module BurnwiseDlg that the host, the window functions
// or the application call catches at the border: a host call that throws
// inside it is one log line of the module, and the host runs on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/shell/api/Log.h"
#include "host/shell/testapi/ThrowInjection.h"
#include "testkit/BorderFailure.h"
#include "tests/window-host/WindowFixture.h"
#include "window-host/native/DialogProc.h"
#include "window-host/native/Wrapper.h"

// Arms a throw in one host or window function, calls the module entry that uses it, and checks
// that the exception ends as a single module log line. Each table row pairs an entry with the host
// function to fail and a captureless lambda that drives the entry through the fixture. The fixture
// hosts one window before anything is armed, so setup runs without injected failures. The test
// body then sends that window's dialog a second message, showing that the failed call left the
// pair working.
DLLCLBK void InitModule(HINSTANCE hModule);
DLLCLBK void ExitModule(HINSTANCE hModule);

namespace burnwise::test {
namespace {

using Burnwise::Client::GcRoot;
using Burnwise::Client::Wrapper;

bool IsModuleFailure(const std::string& line) {
  return burnwise::test::IsBorderFailure(line, "BurnwiseDlg: ");
}

// Declared ahead because the two types need each other: a case's function pointer takes the
// fixture, and the fixture takes the case as its parameter type.
class DlgBorderTest;

struct DlgBorderCase {
  const char* entry;
  const char* hostFunction;
  void (*call)(DlgBorderTest&);
};

// GoogleTest finds this by argument-dependent lookup and prints the case as, for example, "MsgProc
// / GetClientRect".
void PrintTo(const DlgBorderCase& c, std::ostream* os) {
  *os << c.entry << " / " << c.hostFunction;
}

// A bridge without an application and one application window in a dialog.
class DlgBorderTest : public WindowTest, public ::testing::WithParamInterface<DlgBorderCase> {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    g_hInst = ThisInstance();
    bridge_ = std::make_unique<Wrapper>(GcRoot{});
    Burnwise::Client::wrapper = bridge_.get();
    window_ = MakeWindow(100, 100, 300, 200, "Planner");
    bridge_->CreateUnmanagedDialog(window_);
    dialog_ = GetParent(window_);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    // Disarmed first, since a throw still pending would otherwise strike one of the clean-up calls
    // below.
    simhost::ClearThrowInjection();
    for (const auto& c : simhost::windows::CustomCommands()) {
      oapiUnregisterCustomCmd(static_cast<int>(c.id));
    }
    // Windows go before the bridge, so a message sent during their destruction still finds the
    // wrapper set.
    WindowTest::TearDown();
    bridge_.reset();
    Burnwise::Client::wrapper = nullptr;
  }

  void Init() { InitModule(ThisInstance()); }
  // The test body arms the throw before this runs, so it is armed again after InitModule, and the
  // log emptied, to tie both to ExitModule alone.
  void InitAndExit() {
    InitModule(ThisInstance());
    simhost::ClearLogLines();
    simhost::ThrowOnNextCall(GetParam().hostFunction);
    ExitModule(ThisInstance());
  }
  void Sizing() {
    RECT drag{0, 0, 500, 400};
    SendMessageA(dialog_, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&drag));
  }
  void Activate() { SendMessageA(dialog_, WM_ACTIVATE, WA_ACTIVE, 0); }
  void HostAnother() {
    Burnwise::Client::CreateUnmanagedDialog(bridge_.get(), MakeWindow(0, 0, 50, 50));
  }
  void CloseHosted() { Burnwise::Client::CloseUnmanagedDialog(bridge_.get(), window_); }
  HWND Dialog() const { return dialog_; }

 protected:
  std::unique_ptr<Wrapper> bridge_;
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_P(DlgBorderTest, AThrowingHostCallIsOneLogLineAndTheHostRunsOn) {
  const DlgBorderCase& c = GetParam();
  simhost::ClearLogLines();
  simhost::ThrowOnNextCall(c.hostFunction);
  c.call(*this);
  // The injection is spent only when the named function is really called; without this check a
  // case could miss its target unnoticed.
  EXPECT_FALSE(simhost::ThrowInjectionArmed()) << "the entry made no call of " << c.hostFunction;
  std::vector<std::string> failures;
  for (const auto& line : simhost::KeptLogLines()) {
    // Matches any line containing "fail", not just the module's, so a second report from elsewhere
    // also breaks the count of one.
    if (line.find("fail") != std::string::npos) failures.push_back(line);
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(IsModuleFailure(failures[0])) << failures[0];

  // The dialog still serves its window.
  simhost::ClearLogLines();
  // Drops what setup and the failed entry delivered, leaving exactly one WM_SIZING to expect.
  Messages().clear();
  Sizing();
  EXPECT_EQ(CodesOf(window_), std::vector<UINT>{WM_SIZING});
  for (const auto& line : simhost::KeptLogLines()) EXPECT_FALSE(IsModuleFailure(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DlgBorderTest,
    ::testing::Values(
        DlgBorderCase{"InitModule", "oapiRegisterCustomCmd", [](DlgBorderTest& t) { t.Init(); }},
        DlgBorderCase{"ExitModule", "oapiUnregisterCustomCmd",
                      [](DlgBorderTest& t) { t.InitAndExit(); }},
        DlgBorderCase{"MsgProc", "GetClientRect", [](DlgBorderTest& t) { t.Sizing(); }},
        DlgBorderCase{"MsgProc", "oapiDefDialogProc", [](DlgBorderTest& t) { t.Activate(); }},
        // The dialog procedure called as the host calls it, so that its
        // own forwarding is the next SendMessageA.
        DlgBorderCase{
            "MsgProc", "SendMessageA",
            [](DlgBorderTest& t) { Burnwise::Client::MsgProc(t.Dialog(), WM_CLOSE, 0, 0); }},
        DlgBorderCase{"CreateUnmanagedDialog", "oapiOpenDialogEx",
                      [](DlgBorderTest& t) { t.HostAnother(); }},
        DlgBorderCase{"CloseUnmanagedDialog", "oapiCloseDialog",
                      [](DlgBorderTest& t) { t.CloseHosted(); }}));

}  // namespace
}  // namespace burnwise::test
