/*
 * Turns one received message into a stored upload or a recorded request. HandleMessage terminates
 * and logs the text, then Dispatch reads the code and either passes the payload to a parser or
 * records the request's kind for the simulation thread to answer. An exception on the way ends as
 * a log line and a false result.
 */
#include "protocol/HandleMessage.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <list>
#include <string>

#include "core/BurnwiseCore.h"
#include "core/HostLog.h"
#include "host/api/HostApi.h"
#include "protocol/MessageCode.h"
#include "protocol/MessageLog.h"
#include "protocol/PlanMessages.h"
#include "protocol/TargetMessages.h"

namespace {

constexpr int kCodeDigits = 2;
constexpr char kHandlingFailed[] = "Burnwise Error: message not handled: %s";
constexpr char kUploadIgnored[] = "Burnwise Error: %s upload ignored: %s";

void LogUploadError(const char* what, const std::string& error) {
  LogLine(kUploadIgnored, what, error.c_str());
}

// Parses into a local list first, so a rejected upload leaves the stored plan as it was.
void StorePlan(BurnwiseCore& core, char* payload) {
  std::list<ManeuverData> plan;
  std::string error;
  if (!ParsePlan(payload, plan, error)) return LogUploadError("plan", error);
  core.store.TakeUploadedPlan(plan);
}

void StoreTargets(BurnwiseCore& core, char* payload) {
  std::list<std::string> names;
  std::string error;
  if (!ParseTargets(payload, names, error)) return LogUploadError("target list", error);
  core.store.TakeUploadedTargets(names);
}

bool Request(LinkServer& link, MessageCode code) {
  // Ordered before the release store of RequestPending by the worker.
  link.requestKind.store(code, std::memory_order_relaxed);
  return true;
}

bool Dispatch(LinkServer& link, char* text, int textLength) {
  int code = 0;
  // Reads at most two digits: "03<a" gives code 3 and the payload "<a". Text that does not start
  // with a number is dropped here.
  if (std::sscanf(text, "%02d", &code) != 1) return false;
  // The payload starts after the two code bytes, however many the code
  // took; a shorter message has an empty one.
  char* payload = text + (textLength >= kCodeDigits ? kCodeDigits : textLength);
  switch (code) {
    case CelestialBodies:
    case MessageCode::Vessel:
    case ManeuverPlan:
    case TargetList:
      return Request(link, static_cast<MessageCode>(code));
    case PlanUpload:
      StorePlan(link.owner, payload);
      return false;
    case TargetUpload:
      StoreTargets(link.owner, payload);
      return false;
    default:
      return false;
  }
}

void LogFailure(const char* what) { LogLine(kHandlingFailed, what); }

}  // namespace

bool HandleMessage(LinkServer& link, char* message, int length) {
  if (message == nullptr || length <= 0) return false;
  // A length of 1 leaves an empty string, which Dispatch turns down.
  message[length - 1] = '\0';
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The limit holds back only the log line; the message is still dispatched. Logging comes first
  // because the upload parsers change the text in place.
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
