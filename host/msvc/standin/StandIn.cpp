// The stand-in library of the Microsoft-ABI test host: winhost's session
// in a library that orbiter.exe loads. StandInMain fills orbiter.exe's
// table with the host API of the session and runs winhost's command line.
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/msvc/standin/BridgedObjects.h"

// winhost's main, compiled into this library under this name.
int StandInSessionMain(int argc, char** argv);

namespace burnwise::msabi {

namespace {

const HostCalls* host = nullptr;

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)                   \
  ret Vessel_##name BURNWISE_WITH_FIRST(const void* vessel, params) { \
    return static_cast<const VESSEL*>(vessel)->name args;             \
  }
#define MODULE_VIRTUAL(ret, name, dec, params, args)
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args)
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

#define SKETCHPAD_CALL(ret, name, cv, params, args)             \
  ret Sketchpad_##name BURNWISE_WITH_FIRST(void* skp, params) { \
    return static_cast<oapi::Sketchpad*>(skp)->name args;       \
  }
#include "host/msvc/SketchpadCalls.inc"

// orbiter.exe hands the stand-in's VESSEL objects to modules as its own.
static_assert(sizeof(VESSEL) == 8, "the host's two fields, no table");

void VesselConstruct(void* storage, OBJHANDLE hVessel, int fmodel) {
  new (storage) VESSEL(hVessel, fmodel);
}

void RegisterModule(void* module, HINSTANCE owner) {
  oapiRegisterModule(module != nullptr ? new BridgedModule(module, owner) : nullptr);
}

int RegisterMfdMode(char* name, DWORD key,
                    int (*msgproc)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam)) {
  MFDMODESPEC mode{name, key, msgproc};
  return oapiRegisterMFDMode(mode);
}

void* BridgeMfd(void* mfd, DWORD w, DWORD h, void* vessel) {
  return static_cast<MFD*>(new BridgedMfd(mfd, w, h, static_cast<VESSEL*>(vessel)));
}

void MfdInvalidate(void* bridged) { static_cast<MFD*>(bridged)->InvalidateDisplay(); }

void MfdTitle(const void* bridged, void* skp, const char* title) {
  static_cast<const BridgedMfd*>(static_cast<const MFD*>(bridged))
      ->Title(static_cast<oapi::Sketchpad*>(skp), title);
}

oapi::Font* MfdDefaultFont(const void* bridged, DWORD fontidx) {
  return static_cast<const BridgedMfd*>(static_cast<const MFD*>(bridged))->GetDefaultFont(fontidx);
}

void Fill(StandInApi& t) {
#define HOST_FUNCTION(ret, name, dec, params, args) t.name = &::name;
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args) t.vessel_##name = &Vessel_##name;
#define MODULE_VIRTUAL(ret, name, dec, params, args)
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args)
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"
#define SKETCHPAD_CALL(ret, name, cv, params, args) t.skp_##name = &Sketchpad_##name;
#include "host/msvc/SketchpadCalls.inc"
  t.InitLib = &::InitLib;
  t.vesselInterface = &::oapiGetVesselInterface;
  t.focusInterface = &::oapiGetFocusInterface;
  t.vesselConstruct = &VesselConstruct;
  t.registerModule = &RegisterModule;
  t.registerMfdMode = &RegisterMfdMode;
  t.bridgeMfd = &BridgeMfd;
  t.mfdInvalidate = &MfdInvalidate;
  t.mfdTitle = &MfdTitle;
  t.mfdDefaultFont = &MfdDefaultFont;
}

// The process's command line in the active code page, as main gets it.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 0; wide != nullptr && i < n; ++i) {
    const int size = WideCharToMultiByte(CP_ACP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string a(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_ACP, 0, wide[i], -1, a.data(), size, nullptr, nullptr);
    args.push_back(a);
  }
  LocalFree(wide);
  return args;
}

}  // namespace

const HostCalls& Host() { return *host; }

}  // namespace burnwise::msabi

// The session ends the process as winhost's main does when it returns:
// through exit, so that the runtime flushes and destroys what it holds.
extern "C" __declspec(dllexport) int StandInMain(const burnwise::msabi::HostCalls* calls,
                                                 burnwise::msabi::StandInApi* api) {
  using namespace burnwise::msabi;
  host = calls;
  Fill(*api);
  std::vector<std::string> args = Arguments();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::exit(StandInSessionMain(static_cast<int>(args.size()), argv.data()));
}
