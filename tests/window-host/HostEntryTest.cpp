// The launcher's entries for a native host of the .NET runtime, called as
// that host calls them (static methods, one text argument, an int result),
// here in the Mono runtime: the hosting functions' addresses and the log
// function come as decimal text, the application is bound with them, and
// its failure reaches the native log function.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> logged;
extern "C" void RecordLogLine(const char* line) {
  logged.emplace_back(line != nullptr ? line : "");
}
extern "C" void HostingFunction(void*, void*) {}

std::string Decimal(const void* p) { return std::to_string(reinterpret_cast<std::uintptr_t>(p)); }

TEST(HostEntry, BindsTheApplicationWithTheAddressesItIsGivenAndLogsThroughTheHost) {
  TempDir dir;
  const fs::path plugin = dir.Path() / "Sim" / "Modules" / "Plugin";
  const fs::path app = dir.Path() / "Sim" / "Burnwise";
  fs::create_directories(plugin);
  fs::create_directories(app);
  fs::copy_file(
      fs::path(RequiredEnv("BURNWISE_SIM_ROOT")) / "Modules" / "Plugin" / "Burnwise.Client.dll",
      plugin / "Burnwise.Client.dll");
  fs::copy_file(fs::path(BURNWISE_TEST_APPS) / "HostedApp.exe", app / "BurnwiseApp.exe");
  std::ofstream(app / "script.txt") << "\nthrow\n";  // the second Open fails

  mono_config_parse(nullptr);
  MonoDomain* domain = mono_jit_init("HostEntryTest");
  ASSERT_NE(domain, nullptr);
  MonoAssembly* launcher =
      mono_domain_assembly_open(domain, (plugin / "Burnwise.Client.dll").string().c_str());
  ASSERT_NE(launcher, nullptr);
  MonoClass* entry =
      mono_class_from_name(mono_assembly_get_image(launcher), "Burnwise.Client", "HostEntry");
  ASSERT_NE(entry, nullptr);
  auto call = [&](const char* name, const std::string& argument) {
    MonoMethod* method = mono_class_get_method_from_name(entry, name, 1);
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr) return -1;
    void* args[] = {mono_string_new(domain, argument.c_str())};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
  };

  EXPECT_EQ(call("Open", ""), 1);  // no launcher yet
  const std::string addresses = Decimal(reinterpret_cast<void*>(&HostingFunction)) + " " +
                                Decimal(reinterpret_cast<void*>(&HostingFunction)) + " " +
                                Decimal(reinterpret_cast<void*>(&RecordLogLine));
  EXPECT_EQ(call("Create", "12"), 1);  // not three addresses
  EXPECT_EQ(call("Create", addresses), 0);
  EXPECT_EQ(call("SetWrapper", "4096"), 0);
  EXPECT_EQ(call("Init", ""), 0);
  EXPECT_EQ(call("Open", ""), 0);
  EXPECT_EQ(call("Open", ""), 0);  // the application's failure stays in the launcher
  EXPECT_EQ(call("Open", ""), 0);

  EXPECT_THAT(ReadLines(app / "calls.log"),
              ElementsAre("set CreateDialogFunction nonzero", "set CloseDialogFunction nonzero",
                          "set Wrapper nonzero", "Init", "Open", "Open"));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_THAT(logged[0], HasSubstr("BurnwiseDlg: the application's Open failed"));
  EXPECT_EQ(call("Release", ""), 0);
  EXPECT_EQ(call("Init", ""), 1);
}

}  // namespace
}  // namespace burnwise::test
