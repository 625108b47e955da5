// The bridge in one process, without the simhost executable: a private root
// with the module, its launcher and the test application; the module is
// loaded as the host loads it, and its entry points are called as at
// successive simulation starts and command uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "host/shell/ModuleRegistry.h"
#include "host/shell/windows/WindowHost.h"
#include "tests/support/SimProcess.h"

namespace burnwise::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(BridgeInProcess, MadeOnceAndInitAtEverySimulationStart) {
  TempDir dir;
  const fs::path plugin = dir.Path() / "Sim" / "Modules" / "Plugin";
  const fs::path built = fs::path(RequiredEnv("BURNWISE_SIM_ROOT")) / "Modules" / "Plugin";
  fs::create_directories(plugin);
  fs::create_directories(dir.Path() / "Sim" / "Burnwise");
  for (const char* f : {"BurnwiseDlg.so", "Burnwise.Client.dll"})
    fs::copy_file(built / f, plugin / f);
  fs::copy_file(fs::path(BURNWISE_TEST_APPS) / "HostedApp.exe",
                dir.Path() / "Sim" / "Burnwise" / "BurnwiseApp.exe");
  const fs::path calls = dir.Path() / "Sim" / "Burnwise" / "calls.log";

  ASSERT_TRUE(simhost::LoadModuleLibrary((plugin / "BurnwiseDlg.so").string()));
  const simhost::LoadedModule* module = simhost::FindLoadedModule("BurnwiseDlg");
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->openRenderViewport, nullptr);
  // Nothing of the bridge exists before the first call into it.
  EXPECT_FALSE(fs::exists(calls));

  module->openRenderViewport(nullptr, 800, 600, FALSE);
  ASSERT_TRUE(simhost::windows::RunCustomCommand("Burnwise"));
  module->openRenderViewport(nullptr, 800, 600, FALSE);
  ASSERT_TRUE(simhost::windows::RunCustomCommand("Burnwise"));
  EXPECT_THAT(ReadLines(calls),
              ElementsAre("set CreateDialogFunction nonzero", "set CloseDialogFunction nonzero",
                          "set Wrapper nonzero", "Init", "Open", "Init", "Open"));
}

}  // namespace
}  // namespace burnwise::test
