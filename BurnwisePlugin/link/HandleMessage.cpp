/*
 * Decodes one client message by its leading two-digit code. Codes 1, 2, 4 and 6 record which
 * document is wanted and return true; codes 3 and 5 take an uploaded plan or target list and
 * return false, as do unknown codes and failures.
 */
#include "link/HandleMessage.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <list>
#include <string>

#include "core/BurnwiseCore.h"
#include "host/api/HostApi.h"
#include "link/MessageLog.h"
#include "link/PlanMessages.h"
#include "link/TargetMessages.h"

namespace {

constexpr int kCodeDigits = 2;
constexpr char kHandlingFailed[] = "Burnwise Error: message not handled: %s";
constexpr char kUploadIgnored[] = "Burnwise Error: %s upload ignored: %s";

void LogUploadError(const char* what, const std::string& error) {
  char line[255];
  std::snprintf(line, sizeof line, kUploadIgnored, what, error.c_str());
  oapiWriteLog(line);
}

void StorePlan(BurnwiseCore& core, char* payload) {
  std::list<ManeuverData> plan;
  std::string error;
  if (!ParsePlan(payload, plan, error)) return LogUploadError("plan", error);
  // Parsing fills a local list before the lock is taken, so a malformed upload leaves the stored
  // plan as it was and the store is not held meanwhile.
  const auto lock = core.LockStore();
  core.ReplacePlan(plan);
}

void StoreTargets(BurnwiseCore& core, char* payload) {
  std::string error;
  if (!ParseTargets(core, payload, error)) LogUploadError("target list", error);
}

bool Request(LinkServer& link, RequestKind kind) {
  // Ordered before the release store of RequestPending by the worker.
  link.requestKind.store(kind, std::memory_order_relaxed);
  return true;
}

bool Dispatch(LinkServer& link, char* text, int textLength) {
  int code = 0;
  // Reads at most two digits: "04<" gives 4. Text that does not start with a number is dropped
  // without a log line.
  if (std::sscanf(text, "%02d", &code) != 1) return false;
  // The payload starts after the two code bytes, however many the code
  // took; a shorter message has an empty one.
  char* payload = text + (textLength >= kCodeDigits ? kCodeDigits : textLength);
  switch (code) {
    case 1:
      return Request(link, CelestialBodies);
    case 2:
      return Request(link, RequestKind::Vessel);
    case 3:
      if (coreInstance != nullptr) StorePlan(*coreInstance, payload);
      return false;
    case 4:
      return Request(link, ManeuverPlan);
    case 5:
      if (coreInstance != nullptr) StoreTargets(*coreInstance, payload);
      return false;
    case 6:
      return Request(link, TargetList);
    default:
      return false;
  }
}

void LogFailure(const char* what) {
  char line[255];
  std::snprintf(line, sizeof line, kHandlingFailed, what);
  oapiWriteLog(line);
}

}  // namespace

bool HandleMessage(LinkServer& link, char* message, int length) {
  if (message == nullptr || length <= 0) return false;
  // The last byte gives way to the NUL that the text parsing relies on. A three-byte message "02"
  // plus end byte becomes text of length 2 with an empty payload.
  message[length - 1] = '\0';
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The limit only spares the log; a message it turns away is still dispatched.
  if (link.logLimit.Admit(std::chrono::duration<double>(now).count())) {
    LogMessage(message, static_cast<std::size_t>(length - 1));
  }
  try {
    return Dispatch(link, message, length - 1);
  } catch (const std::exception& ex) {
    LogFailure(ex.what());
  } catch (...) {
    LogFailure("unknown error");
  }
  return false;
}
