// The module's entry points, compiled into the test as the module has them.
#include <gtest/gtest.h>

#include "core/BurnwiseCore.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/testapi/TestWorld.h"
#include "testkit/Environment.h"

DLLCLBK void InitModule(HINSTANCE hDLL);
DLLCLBK void ExitModule(HINSTANCE hDLL);
DLLCLBK char* ModuleDate();

namespace {

TEST(ModuleEntryTest, InitModuleRegistersTheObjectAndTheMode) {
  const char* date = ModuleDate();  // before InitModule
  EXPECT_STREQ(date, "Nov 14 2010");

  burnwise::test::SetEnvironment("BURNWISE_LISTEN", "127.0.0.1:0");
  BurnwiseCore* core = nullptr;
  {
    simhost::TestWorld world;
    InitModule(nullptr);
    core = coreInstance;
    ASSERT_NE(core, nullptr);
    int found = 0;
    for (const auto& m : simhost::MfdModes()) {
      if (m.name != "Burnwise") continue;
      ++found;
      EXPECT_EQ(m.key, 0x31);
      EXPECT_EQ(m.id, mfdModeId);
    }
    EXPECT_EQ(found, 1);
    EXPECT_NE(world.OpenMfd("Burnwise"), -1);

    // The host drives the object that InitModule created.
    world.StartSimulation();
    EXPECT_NE(core->link, nullptr);
    ExitModule(nullptr);
    EXPECT_EQ(coreInstance, core);
    EXPECT_NE(core->link, nullptr);
    world.EndSimulation();
    EXPECT_EQ(core->link, nullptr);
    EXPECT_EQ(ModuleDate(), date);
  }
  // The module never destroys its object; the test does, once the host has
  // let go of it.
  delete core;
  EXPECT_EQ(coreInstance, nullptr);
}

}  // namespace
