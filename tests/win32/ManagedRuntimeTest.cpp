// Module BurnwiseDlg on a Windows without the .NET runtime (Wine has none
// here): one log line names the missing runtime, and the module otherwise
// works; its command runs and the simulation start passes, again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/shell/testapi/TestWorld.h"
#include "host/shell/windows/WindowHost.h"
#include "platform/WinWindow.h"

extern "C" {
void InitModule(HINSTANCE hModule);
void ExitModule(HINSTANCE hModule);
void opcOpenRenderViewport(HWND hRenderWnd, DWORD width, DWORD height, BOOL fullscreen);
}

namespace {

TEST(ManagedRuntimeOnWindows, AMissingRuntimeIsOneLogLineAndTheModuleGoesOn) {
  simhost::TestWorld world;
  InitModule(::GetModuleHandleA(nullptr));
  const auto commands = simhost::windows::CustomCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].label, "Burnwise");

  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(simhost::windows::RunCustomCommand("Burnwise"));
    opcOpenRenderViewport(nullptr, 0, 0, FALSE);
  }

  std::vector<std::string> moduleLines;
  for (const auto& line : world.LogLines()) {
    if (line.rfind("BurnwiseDlg:", 0) == 0) moduleLines.push_back(line);
  }
  ASSERT_EQ(moduleLines.size(), 1u) << ::testing::PrintToString(moduleLines);
  EXPECT_NE(moduleLines[0].find(".NET runtime v2.0.50727"), std::string::npos) << moduleLines[0];

  ExitModule(::GetModuleHandleA(nullptr));
  EXPECT_TRUE(simhost::windows::CustomCommands().empty());
}

}  // namespace
