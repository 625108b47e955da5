// The managed runtime on Windows: the .NET runtime 2.0, hosted through its
// COM hosting interface (mscoree.dll: CorBindToRuntimeEx, ICLRRuntimeHost).
// mscoree.dll is loaded at the first use, not linked, so that the module
// loads and works without a .NET runtime; the bridge then stays unbound
// after one log line that names the missing runtime.
//
// The runtime host calls static methods that take one text argument and
// return an int (ExecuteInDefaultAppDomain). The launcher library's entry
// type for this host keeps the one Launcher of the process; every call
// passes its arguments as text: the native addresses, in decimal.
#include "window-host/native/ManagedRuntime.h"

#include <mscoree.h>

#include <cstdio>
#include <string>

#include "host/api/HostApi.h"
#include "window-host/native/Wrapper.h"

namespace Burnwise::Client {
namespace {

constexpr wchar_t kRuntimeVersion[] = L"v2.0.50727";
constexpr wchar_t kWorkstation[] = L"wks";
constexpr char kRuntimeName[] = ".NET runtime v2.0.50727";
constexpr wchar_t kEntryType[] = L"Burnwise.Client.HostEntry";
constexpr wchar_t kCreate[] = L"Create";

// {90F1A06E-7712-4762-86B5-7A5EBA6BDB02} and {90F1A06C-...}: the runtime
// host class and its interface.
constexpr GUID kRuntimeHostClass = {
    0x90f1a06e, 0x7712, 0x4762, {0x86, 0xb5, 0x7a, 0x5e, 0xba, 0x6b, 0xdb, 0x02}};
constexpr GUID kRuntimeHostInterface = {
    0x90f1a06c, 0x7712, 0x4762, {0x86, 0xb5, 0x7a, 0x5e, 0xba, 0x6b, 0xdb, 0x02}};

using CorBindToRuntimeExFn = HRESULT(WINAPI*)(LPCWSTR version, LPCWSTR flavor, DWORD flags,
                                              REFCLSID classId, REFIID interfaceId, LPVOID* object);

void Log(const std::string& line) {
  std::string text = "BurnwiseDlg: " + line;
  oapiWriteLog(text.data());
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(),
                                      static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return wide;
}

std::wstring Decimal(const void* address) {
  return std::to_wstring(reinterpret_cast<std::uintptr_t>(address));
}

// The started runtime and the launcher library, once per process; an
// empty host when the runtime is missing or does not start (logged once).
struct Runtime {
  ICLRRuntimeHost* host = nullptr;
  std::wstring launcherFile;
};

ICLRRuntimeHost* StartRuntime() {
  HMODULE shim = ::LoadLibraryA("mscoree.dll");
  // Through an object pointer: the export's own type is unknown to the
  // compiler.
  void* entry = shim != nullptr
                    ? reinterpret_cast<void*>(::GetProcAddress(shim, "CorBindToRuntimeEx"))
                    : nullptr;
  auto bind = reinterpret_cast<CorBindToRuntimeExFn>(entry);
  if (bind == nullptr) {
    Log(std::string("no ") + kRuntimeName + " (mscoree.dll is not installed); the planning " +
        "application is not loaded");
    return nullptr;
  }
  void* object = nullptr;
  HRESULT hr =
      bind(kRuntimeVersion, kWorkstation, 0, kRuntimeHostClass, kRuntimeHostInterface, &object);
  auto* host = static_cast<ICLRRuntimeHost*>(object);
  if (SUCCEEDED(hr) && host != nullptr) hr = host->Start();
  if (FAILED(hr) || host == nullptr) {
    Log(std::string("no ") + kRuntimeName + " (CorBindToRuntimeEx or Start returned " + Hex(hr) +
        "); the planning application is not loaded");
    if (host != nullptr) host->Release();
    return nullptr;
  }
  return host;
}

Runtime& TheRuntime() {
  static Runtime runtime{StartRuntime(), {}};
  return runtime;
}

bool Execute(const wchar_t* method, const std::wstring& argument, const char* name) {
  Runtime& r = TheRuntime();
  if (r.host == nullptr) return false;
  DWORD result = 0;
  const HRESULT hr = r.host->ExecuteInDefaultAppDomain(r.launcherFile.c_str(), kEntryType, method,
                                                       argument.c_str(), &result);
  if (FAILED(hr) || result != 0) {
    Log(std::string("the launcher's ") + name + " failed (" +
        Hex(FAILED(hr) ? hr : HRESULT(result)) + ")");
    return false;
  }
  return true;
}

}  // namespace

// The launcher lives in the runtime's entry type; releasing the root lets
// it go there.
void GcRoot::Release() {
  if (m_handle != 0) Execute(L"Release", L"", "Release");
  m_handle = 0;
}

bool GcRoot::Invoke(const char* name, void** args, int argCount) const {
  if (m_handle == 0) return false;
  // The one argument the launcher takes is an address (SetWrapper).
  const std::wstring argument = argCount == 1 && args != nullptr && args[0] != nullptr
                                    ? Decimal(*static_cast<void**>(args[0]))
                                    : std::wstring();
  return Execute(Wide(name).c_str(), argument, name);
}

GcRoot CreateLauncher(const std::string& launcherFile) {
  GcRoot root;
  Runtime& r = TheRuntime();
  if (r.host == nullptr) return root;
  r.launcherFile = Wide(launcherFile);
  // The launcher learns the hosting functions' addresses and the log
  // function's with its creation: "create close log", decimal.
  void (*create)(Wrapper*, HWND) = &CreateUnmanagedDialog;
  void (*close)(Wrapper*, HWND) = &CloseUnmanagedDialog;
  void (*log)(char*) = &oapiWriteLog;
  const std::wstring addresses = Decimal(reinterpret_cast<const void*>(create)) + L" " +
                                 Decimal(reinterpret_cast<const void*>(close)) + L" " +
                                 Decimal(reinterpret_cast<const void*>(log));
  if (!Execute(kCreate, addresses, "constructor")) return root;
  // The runtime keeps those addresses for the rest of the process: the
  // module stays loaded from now on.
  HMODULE self = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&CreateLauncher), &self);
  root.m_handle = 1;
  return root;
}

}  // namespace Burnwise::Client
