#include "window-host/native/ManagedRuntime.h"

#include <dlfcn.h>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <unistd.h>

#include "host/api/HostApi.h"
#include "window-host/native/Guarded.h"
#include "window-host/native/Wrapper.h"

namespace Burnwise::Client {
namespace {

constexpr const char* kDomainName = "BurnwiseDlg";
constexpr const char* kNamespace = "Burnwise.Client";
constexpr const char* kLauncherClass = "Launcher";

void Log(const std::string& line) {
  std::string text = "BurnwiseDlg: " + line;
  oapiWriteLog(text.data());
}

// The internal calls of the launcher: the addresses of the two hosting
// functions, and the host log.
void* CreateDialogFunctionAddress() {
  void (*fn)(Wrapper*, HWND) = &CreateUnmanagedDialog;
  return reinterpret_cast<void*>(fn);
}
void* CloseDialogFunctionAddress() {
  void (*fn)(Wrapper*, HWND) = &CloseUnmanagedDialog;
  return reinterpret_cast<void*>(fn);
}
void WriteLog(MonoString* line) {
  if (line == nullptr) return;
  char* text = mono_string_to_utf8(line);
  // Called from managed code: nothing may unwind into the runtime.
  Guarded("the application's log line", [&] {
    if (text != nullptr) oapiWriteLog(text);
  });
  mono_free(text);
}

// The first line of an exception's text.
std::string Describe(MonoObject* exception) {
  MonoObject* inner = nullptr;
  MonoString* text = mono_object_to_string(exception, &inner);
  if (text == nullptr || inner != nullptr) return "an exception";
  char* utf8 = mono_string_to_utf8(text);
  std::string s = utf8 != nullptr ? utf8 : "an exception";
  mono_free(utf8);
  return s.substr(0, s.find_first_of("\r\n"));
}

// The runtime's own native helper libraries find the runtime's functions by
// global lookup; the host loads this module (and so the runtime library)
// privately, so the runtime library is made global first.
void PromoteRuntimeLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&mono_jit_init), &info) == 0 || info.dli_fname == nullptr) {
    return;
  }
  // RTLD_NOLOAD: only the library already mapped; its reference is kept.
  if (dlopen(info.dli_fname, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD) == nullptr) {
    Log("the managed runtime library could not be made global");
  }
}

// A .NET process's domain reads its settings from "<program>.config"
// beside the program (the file need not exist). A domain without that name
// fails at the first use of the configuration system, which the
// application's XmlSerializer and sockets make.
void SetProcessConfig(MonoDomain* domain) {
  char program[4096];
  const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  if (n <= 0) {
    Log("the host program's path is unknown; the managed runtime has no configuration file");
    return;
  }
  const std::string path(program, static_cast<std::size_t>(n));
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  mono_domain_set_config(domain, folder.c_str(), (path + ".config").c_str());
}

// One runtime per process: the host may already run one; otherwise it is
// started here, on the window thread, and never shut down.
MonoDomain* Runtime() {
  static MonoDomain* const domain = [] {
    MonoDomain* d = mono_get_root_domain();
    if (d == nullptr) {
      PromoteRuntimeLibrary();
      mono_config_parse(nullptr);
      d = mono_jit_init(kDomainName);
      if (d != nullptr) SetProcessConfig(d);
    }
    if (d == nullptr) return d;
    mono_thread_attach(d);
    mono_add_internal_call("Burnwise.Client.MonoCalls::CreateDialogFunctionAddress",
                           reinterpret_cast<const void*>(&CreateDialogFunctionAddress));
    mono_add_internal_call("Burnwise.Client.MonoCalls::CloseDialogFunctionAddress",
                           reinterpret_cast<const void*>(&CloseDialogFunctionAddress));
    mono_add_internal_call("Burnwise.Client.MonoCalls::WriteLog",
                           reinterpret_cast<const void*>(&WriteLog));
    return d;
  }();
  return domain;
}

bool Call(MonoObject* target, MonoMethod* method, void** args, const char* name) {
  MonoObject* exception = nullptr;
  mono_runtime_invoke(method, target, args, &exception);
  if (exception != nullptr) {
    Log(std::string("the launcher's ") + name + " failed: " + Describe(exception));
    return false;
  }
  return true;
}

}  // namespace

void GcRoot::Release() {
  if (m_handle != 0) mono_gchandle_free(m_handle);
  m_handle = 0;
}

bool GcRoot::Invoke(const char* name, void** args, int argCount) const {
  MonoObject* target = m_handle != 0 ? mono_gchandle_get_target(m_handle) : nullptr;
  if (target == nullptr) return false;
  mono_thread_attach(mono_object_get_domain(target));
  MonoMethod* method =
      mono_class_get_method_from_name(mono_object_get_class(target), name, argCount);
  if (method == nullptr) {
    Log(std::string("the launcher has no method ") + name);
    return false;
  }
  return Call(target, method, args, name);
}

GcRoot CreateLauncher(const std::string& launcherFile) {
  GcRoot root;
  MonoDomain* domain = Runtime();
  if (domain == nullptr) {
    Log("the managed runtime could not be started");
    return root;
  }
  MonoAssembly* assembly = mono_domain_assembly_open(domain, launcherFile.c_str());
  MonoClass* launcherClass =
      assembly != nullptr
          ? mono_class_from_name(mono_assembly_get_image(assembly), kNamespace, kLauncherClass)
          : nullptr;
  MonoMethod* constructor = launcherClass != nullptr
                                ? mono_class_get_method_from_name(launcherClass, ".ctor", 0)
                                : nullptr;
  if (constructor == nullptr) {
    Log("no launcher in " + launcherFile);
    return root;
  }
  MonoObject* launcher = mono_object_new(domain, launcherClass);
  if (launcher == nullptr || !Call(launcher, constructor, nullptr, "constructor")) return root;
  root.m_handle = mono_gchandle_new(launcher, 0);
  return root;
}

}  // namespace Burnwise::Client
