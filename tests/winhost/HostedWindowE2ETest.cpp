// The window host's hosting code inside winhost.exe, as a module DLL that
// reaches the host's dialogs through the import library: a native window
// stands in for the planning application (tests/winhost/HostedWindowModule.cpp)
// and the module logs what it sees. Expected sizes come from the system's
// frame metrics in this process, which shares the display with winhost.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "testkit/SimProcess.h"
#include "tests/winhost/WindowMetrics.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

SimProcess::Options WithHostedWindowModule() {
  SimProcess::Options o;
  o.args = {"--fast", "--modules", "HostedWindow"};
  o.prepare = [](const std::filesystem::path& root) {
    std::filesystem::copy_file(HOSTED_WINDOW_MODULE,
                               root / "Modules" / "Plugin" / "HostedWindow.dll",
                               std::filesystem::copy_options::overwrite_existing);
  };
  return o;
}

bool Console(SimProcess& sim, const std::string& line, const std::string& answer) {
  const size_t from = sim.Output().size();
  return sim.Send(line) && sim.WaitForOutput(answer, 20s, from).has_value();
}

std::optional<RECT> RectAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  RECT r{};
  if (at == std::string::npos || std::sscanf(line.c_str() + at + key.size(), " %ld %ld %ld %ld",
                                             &r.left, &r.top, &r.right, &r.bottom) != 4) {
    return std::nullopt;
  }
  return r;
}

unsigned long NumberAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  return at == std::string::npos ? 0 : std::stoul(line.substr(at + key.size()));
}

// A rectangle read from the log, as SameRect.
::testing::AssertionResult LoggedRectIs(const std::optional<RECT>& a, const RECT& b) {
  if (!a) return ::testing::AssertionFailure() << "no rectangle in the line";
  return SameRect(*a, b);
}

TEST(HostedWindowE2E, AWindowIsHostedInAHostDialogAndClosedWithIt) {
  SimProcess sim(WithHostedWindowModule());
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$", 30s)) << ::testing::PrintToString(sim.Errors());
  ASSERT_TRUE(Console(sim, "cmd HostWindow", "^cmd: HostWindow done$"));

  const auto window = sim.WaitForLog("^HostedWindow: window ", 20s);
  const auto dialog = sim.WaitForLog("^HostedWindow: dialog ", 20s);
  const auto sizing = sim.WaitForLog("^HostedWindow: WM_SIZING ", 20s);
  ASSERT_TRUE(window && dialog && sizing) << ::testing::PrintToString(sim.LogLines());
  EXPECT_TRUE(sim.WaitForLog("^HostedWindow: window child yes visible yes$", 0ms));
  EXPECT_NE(dialog->find(" title Planner"), std::string::npos) << *dialog;

  // The dialog is the window's rectangle widened by a caption frame; its
  // client area is that less the dialog's own frame; the window is told
  // that client area, as the bottom right edge being dragged.
  const auto before = RectAfter(*window, "window");
  ASSERT_TRUE(before);
  const RECT expected = DialogAround(*before);
  EXPECT_TRUE(LoggedRectIs(RectAfter(*dialog, "dialog"), expected));
  const RECT client = ClientFor(NumberAfter(*dialog, " style "), NumberAfter(*dialog, " exstyle "),
                                expected.right - expected.left, expected.bottom - expected.top);
  EXPECT_TRUE(LoggedRectIs(RectAfter(*dialog, "client"), client));
  EXPECT_TRUE(
      LoggedRectIs(RectAfter(*sizing, "WM_SIZING " + std::to_string(WMSZ_BOTTOMRIGHT)), client))
      << *sizing;

  // Messages that come after a command are delivered between frames.
  ASSERT_TRUE(Console(sim, "cmd StartTimer", "^cmd: StartTimer done$"));
  EXPECT_TRUE(PollUntil(
      [&] {
        return Console(sim, "step 1", "^step 1: ") &&
               sim.WaitForLog("^HostedWindow: WM_TIMER$", 0ms).has_value();
      },
      20s));

  ASSERT_TRUE(Console(sim, "cmd CloseWindow", "^cmd: CloseWindow done$"));
  EXPECT_TRUE(sim.WaitForLog("^HostedWindow: closed dialog gone window gone$", 20s))
      << ::testing::PrintToString(sim.LogLines());

  // Every run opens the render window first, the next one too.
  ASSERT_TRUE(Console(sim, "simulation end", "^simulation: ended$"));
  ASSERT_TRUE(Console(sim, "simulation start", "^simulation: started$"));
  size_t opened = 0;
  for (const auto& l : sim.LogLines()) opened += l == "HostedWindow: render viewport" ? 1 : 0;
  EXPECT_EQ(opened, 2u);

  // A dialog still open at the end does not keep the host from ending
  // cleanly once its module is gone.
  ASSERT_TRUE(Console(sim, "cmd HostWindow", "^cmd: HostWindow done$"));
  EXPECT_EQ(sim.Stop(), 0) << ::testing::PrintToString(sim.Errors());
}

}  // namespace
}  // namespace burnwise::test
