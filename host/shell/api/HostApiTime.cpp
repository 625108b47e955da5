// Time, time acceleration and the log, as the modules see them.
#include "host/api/HostApi.h"
#include "host/shell/api/HostState.h"
#include "host/shell/api/Log.h"
#include "host/shell/api/ThrowPoint.h"

using simhost::CurrentHost;
using simhost::HostState;
using simhost::RecordCall;

namespace {

// These calls concern no vessel, so the record gets nullptr. Without a host nothing is recorded
// and no armed throw fires; the caller returns its fallback.
HostState* Host(const char* function) {
  HostState* h = CurrentHost();
  if (h != nullptr) {
    RecordCall(*h, nullptr, function);
  } else {
    simhost::ReportBadCall(function, "no simulation");
  }
  return h;
}

}  // namespace

double oapiGetSimTime() {
  HostState* h = Host("oapiGetSimTime");
  return h ? h->world.SimTime() : 0.0;
}

double oapiGetSimMJD() {
  HostState* h = Host("oapiGetSimMJD");
  return h ? h->world.Mjd() : 0.0;
}

double oapiGetTimeAcceleration() {
  HostState* h = Host("oapiGetTimeAcceleration");
  // The fallback is 1.0, the factor a new host starts with, so scaling by it changes nothing.
  return h ? h->timeAcc : 1.0;
}

void oapiSetTimeAcceleration(double warp) {
  // SetTimeAcc refuses or limits the factor, so none of that is repeated here.
  if (HostState* h = Host("oapiSetTimeAcceleration")) simhost::SetTimeAcc(*h, warp);
}

void oapiWriteLog(char* line) {
  // Also without a world: the window host's modules log before any exists.
  simhost::InjectedThrowPoint("oapiWriteLog");
  // Uses CurrentHost and not Host, because logging without a world is allowed and must not be
  // reported as a bad call.
  if (HostState* h = CurrentHost()) RecordCall(*h, nullptr, "oapiWriteLog");
  if (line == nullptr) {
    simhost::ReportBadCall("oapiWriteLog", "empty text");
    return;
  }
  simhost::WriteModuleLogLine(line);
}
