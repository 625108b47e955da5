// Loading a module library in-process: InitLib, InitModule once, the
// exports by name, the scenario entry points, ExitModule at unload.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/api/Log.h"
#include "host/shell/api/ModuleRegistry.h"
#include "host/shell/testapi/TestWorld.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

using ::testing::ElementsAre;

using simhost::testing::ModuleLines;

size_t CountContaining(const std::vector<std::string>& log, const std::string& text) {
  return size_t(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

TEST(ModuleLoad, EntryPointsRunInTheHostsOrder) {
  {
    simhost::TestWorld world;
    ASSERT_TRUE(world.LoadModule(TEST_MODULE_PATH));
    const simhost::LoadedModule* m = simhost::FindLoadedModule("TestModule");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->initialised);
    ASSERT_NE(m->moduleDate, nullptr);
    EXPECT_STREQ(m->moduleDate(), "Dec 22 2026");
    ASSERT_NE(m->moduleVersion, nullptr);
    EXPECT_EQ(m->moduleVersion(), 100830);
    ASSERT_NE(m->saveState, nullptr);
    ASSERT_NE(m->loadState, nullptr);
    EXPECT_NE(m->openRenderViewport, nullptr);
    // The instance is the module's own base address: its symbols are found by it.
    EXPECT_EQ(simhost::ModuleSymbol(m->instance, "ModuleDate"),
              reinterpret_cast<void*>(m->moduleDate));
    EXPECT_EQ(simhost::ModuleSymbol(m->instance, "NoSuchSymbol"), nullptr);
    EXPECT_EQ(simhost::ModuleSymbol(nullptr, "ModuleDate"), nullptr);

    // A block of any length goes in and comes back unchanged.
    const std::vector<std::string> block = {"PLAN " + std::string(5000, 'p'), "EMPTY",
                                            "TARGETS \"a\" \"b\" "};
    world.LoadBlock(m->loadState, block);
    EXPECT_EQ(world.SaveBlock(m->saveState), block);

    world.StartSimulation();
    world.Step(3);
    world.EndSimulation();
    // Loading the same library again neither initialises nor duplicates it.
    EXPECT_FALSE(world.LoadModule(TEST_MODULE_PATH));
    EXPECT_EQ(simhost::LoadedModules().size(), 1u);
    EXPECT_EQ(CountContaining(world.LogLines(),
                              "module TestModule loaded (build Dec 22 2026) API 100830"),
              1u);
  }
  // The world is gone: the module object was deleted, then the unload ran
  // ExitModule with the instance InitModule had.
  EXPECT_THAT(ModuleLines(simhost::KeptLogLines()),
              ElementsAre("InitModule 1", "opcLoadState 3 lines", "opcSaveState 3 lines",
                          "simulation start", "first pre-step", "simulation end",
                          "module object deleted", "ExitModule same instance"));
  void* still = dlopen(TEST_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "the library stayed loaded";
  if (still != nullptr) dlclose(still);
}

TEST(ModuleLoad, AModuleWithoutTheStartUpLibraryIsNotInitialised) {
  simhost::TestWorld world;
  ASSERT_TRUE(world.LoadModule(BARE_MODULE_PATH));
  const simhost::LoadedModule* m = simhost::FindLoadedModule("BareModule");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->initialised);
  const auto log = world.LogLines();
  EXPECT_EQ(CountContaining(log, "module BareModule did not call InitLib; not initialised"), 1u);
  EXPECT_EQ(CountContaining(log, "TestModule: InitModule"), 0u);
  EXPECT_TRUE(simhost::RegisteredModules().empty());
}

TEST(ModuleLoad, AFileThatIsNoLibraryIsOneLogLine) {
  simhost::TestWorld world;
  EXPECT_FALSE(world.LoadModule("/nonexistent/Missing.so"));
  const auto log = world.LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], ::testing::HasSubstr("cannot load module Missing"));
  EXPECT_TRUE(simhost::LoadedModules().empty());
}

}  // namespace
