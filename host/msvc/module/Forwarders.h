// What one line of host/msvc/HostInterface.inc becomes in a module: a
// definition of the declaration that module code calls, which calls the
// host's function through its import by the Microsoft decoration (members
// with __thiscall, `this` first). GNU as needs those names quoted, so each
// import is a constant pointer with a quoted assembler name rather than a
// dllimport declaration. The build compiles each line on its own, so a
// module imports only what it calls.
#pragma once

#include "host/api/HostApi.h"
#include "host/msvc/Lists.h"

// GCC applies thiscall to a plain function's type too, and says so under
// -Wpedantic; here that is the point.
#pragma GCC diagnostic ignored "-Wattributes"
#define BURNWISE_THISCALL __attribute__((thiscall))
#define BURNWISE_IMPORT_NAME(dec) __asm__("\"__imp_" dec "\"")

#define HOST_FUNCTION(ret, name, dec, params, args)                           \
  extern ret(*const burnwise_import_##name) params BURNWISE_IMPORT_NAME(dec); \
  ret name params { return burnwise_import_##name args; }
#define HOST_FUNCTION_OWN HOST_FUNCTION

#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)                                         \
  extern ret(BURNWISE_THISCALL* const burnwise_import_##name) BURNWISE_WITH_FIRST(cls cv*, params) \
      BURNWISE_IMPORT_NAME(dec);                                                                   \
  ret cls::name params cv { return burnwise_import_##name BURNWISE_WITH_FIRST(this, args); }
#define VESSEL_MEMBER(ret, name, dec, params, args) \
  HOST_MEMBER(ret, VESSEL, name, const, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args) \
  HOST_MEMBER(ret, oapi::Module, name, , dec, params, args)
#define MFD_VIRTUAL HOST_MEMBER

// Written by hand (host/msvc/module) or not the module's to call.
#define HOST_SPECIAL(dec)

// One import for hand-written forwarders: a constant pointer of type `type`.
#define BURNWISE_HOST_IMPORT(type, var, dec) extern type const var BURNWISE_IMPORT_NAME(dec)
