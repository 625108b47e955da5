// The test host of the Microsoft ABI (orbiter.exe): built by clang for
// i686-pc-windows-msvc from host/api, without a C or C++ runtime. It
// exports the host API and forwards every call to the stand-in library
// (winhost's session, MinGW) through the tables of host/msvc/Bridge.h.
#pragma once

#include "host/msvc/Bridge.h"

namespace burnwise::msabi {

// What the host's default virtual functions return: nothing, 0, false.
template <typename T>
T Nothing() {
  return T();
}
template <>
inline void Nothing<void>() {}

// The stand-in's table, filled before the session starts.
StandInApi& StandIn();
// The calls into module objects that this host gives the stand-in.
const HostCalls& HostCallTable();

// A line in the host's log: the text pieces joined (no runtime to format).
void LogLine(const char* a, const char* b = "", const char* c = "", const char* d = "");
// Decimal text of n in buf (at least 12 characters).
char* IntText(long n, char* buf);

// This host's VESSEL object of the stand-in's vessel object (nullptr for
// nullptr): one for each vessel, kept for the session.
VESSEL* OwnVessel(VESSEL* standIn);

// The stand-in display that shows a module's one, as recorded when the
// display was opened; nullptr for an object this host did not see made.
void* BridgedMfdOf(const MFD* mfd);
void RememberBridgedMfd(const MFD* mfd, void* bridged);
void ForgetBridgedMfd(const MFD* mfd);

// A sketchpad of the host's virtual order that draws on a stand-in one.
class HostSketchpad : public oapi::Sketchpad {
 public:
  explicit HostSketchpad(void* standIn) : oapi::Sketchpad(nullptr), standIn_(standIn) {}
  ~HostSketchpad() override = default;
  void* StandInSketchpad() const { return standIn_; }

#define SKETCHPAD_CALL(ret, name, cv, params, args) ret name params cv override;
#include "host/msvc/SketchpadCalls.inc"

 private:
  void* standIn_;
};

}  // namespace burnwise::msabi
