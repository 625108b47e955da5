// The bridge in one process, without the simhost executable: a private root
// with the module, its launcher and the test application; the module is
// loaded as the host loads it, and its entry points are called as at
// successive simulation starts and command uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <filesystem>
#include <optional>

#include "host/shell/api/Log.h"
#include "host/shell/api/ModuleRegistry.h"
#include "host/shell/testapi/ThrowInjection.h"
#include "host/shell/windows/WindowHost.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A private root with the module, its launcher and the hosted test
// application, the module loaded from it as the host loads it; gives the
// module folder.
fs::path LoadFromPrivateRoot(const TempDir& dir) {
  const fs::path plugin = dir.Path() / "Sim" / "Modules" / "Plugin";
  const fs::path built = fs::path(RequiredEnv("BURNWISE_SIM_ROOT")) / "Modules" / "Plugin";
  fs::create_directories(plugin);
  fs::create_directories(dir.Path() / "Sim" / "Burnwise");
  for (const char* f : {"BurnwiseDlg.so", "Burnwise.Client.dll"})
    fs::copy_file(built / f, plugin / f);
  fs::copy_file(fs::path(BURNWISE_TEST_APPS) / "HostedApp.exe",
                dir.Path() / "Sim" / "Burnwise" / "BurnwiseApp.exe");
  EXPECT_TRUE(simhost::LoadModuleLibrary((plugin / "BurnwiseDlg.so").string()));
  return plugin;
}

// The command and the simulation start make the bridge at their first
// call; a host call that throws there is one log line of the module, and
// the next call makes the bridge after all.
TEST(BridgeInProcess, AFailureWhileMakingTheBridgeIsOneLineAndTheNextCallMakesIt) {
  TempDir dir;
  LoadFromPrivateRoot(dir);
  const fs::path calls = dir.Path() / "Sim" / "Burnwise" / "calls.log";
  const simhost::LoadedModule* module = simhost::FindLoadedModule("BurnwiseDlg");
  ASSERT_NE(module, nullptr);

  simhost::ClearLogLines();
  simhost::ThrowOnNextCall("GetModuleFileNameA");
  ASSERT_TRUE(simhost::windows::RunCustomCommand("Burnwise"));
  simhost::ThrowOnNextCall("GetModuleFileNameA");
  module->openRenderViewport(nullptr, 800, 600, FALSE);
  EXPECT_FALSE(simhost::ThrowInjectionArmed());
  EXPECT_THAT(simhost::KeptLogLines(),
              ElementsAre("BurnwiseDlg: the Burnwise command failed: std::bad_alloc",
                          "BurnwiseDlg: the simulation start failed: std::bad_alloc"));
  EXPECT_FALSE(fs::exists(calls));

  module->openRenderViewport(nullptr, 800, 600, FALSE);
  ASSERT_TRUE(simhost::windows::RunCustomCommand("Burnwise"));
  EXPECT_THAT(ReadLines(calls),
              ElementsAre("set CreateDialogFunction nonzero", "set CloseDialogFunction nonzero",
                          "set Wrapper nonzero", "Init", "Open"));
}

// The launcher writes to the host log through the module; a log call that
// throws there does not unwind into the managed runtime.
TEST(BridgeInProcess, AThrowingLogCallFromTheLauncherIsCaught) {
  TempDir dir;
  LoadFromPrivateRoot(dir);
  fs::remove(dir.Path() / "Sim" / "Burnwise" / "BurnwiseApp.exe");  // the launcher logs that
  const simhost::LoadedModule* module = simhost::FindLoadedModule("BurnwiseDlg");
  ASSERT_NE(module, nullptr);

  simhost::ClearLogLines();
  simhost::ThrowOnNextCall("oapiWriteLog");
  module->openRenderViewport(nullptr, 800, 600, FALSE);
  EXPECT_FALSE(simhost::ThrowInjectionArmed());
  const auto logged = simhost::KeptLogLines();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0], "BurnwiseDlg: the application's log line failed: std::bad_alloc");
  // The host runs on: the next simulation start logs as it should.
  simhost::ClearLogLines();
  module->openRenderViewport(nullptr, 800, 600, FALSE);
  ASSERT_TRUE(simhost::windows::RunCustomCommand("Burnwise"));
  for (const auto& line : simhost::KeptLogLines()) {
    EXPECT_EQ(line.find("failed: std::bad_alloc"), std::string::npos) << line;
  }
}

TEST(BridgeInProcess, MadeOnceAndInitAtEverySimulationStart) {
  TempDir dir;
  const fs::path plugin = LoadFromPrivateRoot(dir);
  const fs::path calls = dir.Path() / "Sim" / "Burnwise" / "calls.log";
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

  // The launcher's path rule, called in the runtime the module started.
  MonoDomain* domain = mono_get_root_domain();
  ASSERT_NE(domain, nullptr);
  mono_thread_attach(domain);
  MonoAssembly* launcher =
      mono_domain_assembly_open(domain, (plugin / "Burnwise.Client.dll").string().c_str());
  ASSERT_NE(launcher, nullptr);
  MonoClass* klass =
      mono_class_from_name(mono_assembly_get_image(launcher), "Burnwise.Client", "Launcher");
  ASSERT_NE(klass, nullptr);
  MonoMethod* applicationFile = mono_class_get_method_from_name(klass, "ApplicationFile", 1);
  ASSERT_NE(applicationFile, nullptr);
  auto pathFor = [&](const std::string& folder) -> std::optional<std::string> {
    void* args[] = {mono_string_new(domain, folder.c_str())};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(applicationFile, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr) << folder;
    if (result == nullptr) return std::nullopt;
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string path = text;
    mono_free(text);
    return path;
  };
  struct Case {
    const char* moduleFolder;
    std::optional<std::string> application;
  };
  for (const Case& c : {Case{"/opt/Sim/Modules/Plugin", "/opt/Sim/Burnwise/BurnwiseApp.exe"},
                        Case{"Sim/Modules/Plugin", "Sim/Burnwise/BurnwiseApp.exe"},
                        Case{"/Modules/Plugin", "/Burnwise/BurnwiseApp.exe"},
                        Case{"/Plugin", std::nullopt}, Case{"Plugin", std::nullopt}}) {
    EXPECT_EQ(pathFor(c.moduleFolder), c.application) << c.moduleFolder;
  }
}

}  // namespace
}  // namespace burnwise::test
