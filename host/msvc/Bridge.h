// The two tables between the test host of the Microsoft ABI (orbiter.exe,
// clang) and the stand-in it forwards to (a MinGW library with winhost's
// session). Both compilers build this header against host/api; only plain
// C calls and pointers cross, so both lay the tables out alike. Objects of
// one ABI travel through the other as opaque pointers.
#pragma once

#include "host/api/HostApi.h"
#include "host/msvc/Lists.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#endif

namespace burnwise::msabi {

// Filled by the stand-in: the host API and the stand-in's objects.
struct StandInApi {
#define HOST_FUNCTION(ret, name, dec, params, args) ret(*name) params;
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args) \
  ret(*vessel_##name) BURNWISE_WITH_FIRST(const void* vessel, params);
#define MODULE_VIRTUAL(ret, name, dec, params, args)
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args)
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"
#define SKETCHPAD_CALL(ret, name, cv, params, args) \
  ret(*skp_##name) BURNWISE_WITH_FIRST(void* skp, params);
#include "host/msvc/SketchpadCalls.inc"

  void (*InitLib)(HINSTANCE hModule);
  // The stand-in's own VESSEL objects, of the host's layout.
  VESSEL* (*vesselInterface)(OBJHANDLE hVessel);
  VESSEL* (*focusInterface)();
  // Constructs the stand-in's VESSEL in storage of the host's layout.
  void (*vesselConstruct)(void* storage, OBJHANDLE hVessel, int fmodel);
  // Registers a module's object (Microsoft ABI) with the stand-in.
  void (*registerModule)(void* module, HINSTANCE owner);
  // Registers a mode whose procedure gives stand-in displays.
  int (*registerMfdMode)(char* name, DWORD key,
                         int (*msgproc)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam));
  // A stand-in display for a module's one (Microsoft ABI); the stand-in
  // deletes it, and so the module's, when it closes the display.
  void* (*bridgeMfd)(void* mfd, DWORD w, DWORD h, void* vessel);
  void (*mfdInvalidate)(void* bridged);
  void (*mfdTitle)(const void* bridged, void* skp, const char* title);
  oapi::Font* (*mfdDefaultFont)(const void* bridged, DWORD fontidx);
};

// Filled by orbiter.exe: calls into the modules' objects, made by clang
// through their Microsoft virtual tables.
struct HostCalls {
#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args) \
  ret(*module_##name) BURNWISE_WITH_FIRST(void* module, params);
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args) \
  ret(*mfd_##name) BURNWISE_WITH_FIRST(void* mfd, params);
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

  // `delete` of the module's object, as the host deletes it.
  void (*moduleDelete)(void* module);
  // MFD2::Update(oapi::Sketchpad*) with a sketchpad of the host's order
  // that draws on the stand-in's one.
  bool (*mfdUpdate)(void* mfd, void* skp);
  void (*mfdDelete)(void* mfd);
};

// The stand-in library's one export: fills `api`, runs winhost's session
// with the process's command line and returns its exit code.
using StandInMainFn = int (*)(const HostCalls* host, StandInApi* api);
inline constexpr const char* kStandInMain = "StandInMain";
inline constexpr const char* kStandInLibrary = "burnwise-standin.dll";

}  // namespace burnwise::msabi

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
