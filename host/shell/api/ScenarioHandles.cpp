#include "host/shell/api/ScenarioHandles.h"

#include <mutex>
#include <set>

#include "host/api/HostApi.h"
#include "host/shell/api/HostState.h"
#include "host/shell/api/Log.h"
#include "host/shell/api/ThrowPoint.h"

namespace simhost {

struct ScenarioBlockHandle::State {
  bool writing;
  std::vector<std::string> lines;
  size_t next = 0;
  std::string current;  // the line handed out last; valid until the next call
};

namespace {

std::mutex& LiveMutex() {
  static std::mutex m;
  return m;
}

std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}

ScenarioBlockHandle::State* Lookup(FILEHANDLE h, const char* function) {
  if (h == nullptr) {
    ReportEmptyHandle(function, "scenario file");
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(LiveMutex());
  if (Live().count(h) == 0) {
    ReportBadCall(function, "unknown scenario file handle");
    return nullptr;
  }
  return static_cast<ScenarioBlockHandle::State*>(h);
}

}  // namespace

ScenarioBlockHandle::ScenarioBlockHandle(std::vector<std::string> lines)
    : state_(new State{false, std::move(lines), 0, {}}) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  Live().insert(state_);
}

ScenarioBlockHandle::ScenarioBlockHandle() : state_(new State{true, {}, 0, {}}) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  Live().insert(state_);
}

ScenarioBlockHandle::~ScenarioBlockHandle() {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live().erase(state_);
  }
  delete state_;
}

FILEHANDLE ScenarioBlockHandle::Handle() const { return state_; }
const std::vector<std::string>& ScenarioBlockHandle::Lines() const { return state_->lines; }

}  // namespace simhost

void oapiWriteScenario_string(FILEHANDLE scn, char* item, char* string) {
  simhost::InjectedThrowPoint("oapiWriteScenario_string");
  auto* s = simhost::Lookup(scn, "oapiWriteScenario_string");
  if (s == nullptr) return;
  if (!s->writing) {
    simhost::WriteLogLine("simhost: oapiWriteScenario_string: the file is open for reading");
    return;
  }
  if (item == nullptr || *item == '\0') {
    simhost::WriteLogLine("simhost: oapiWriteScenario_string: line without a key ignored");
    return;
  }
  std::string line = item;
  // Written as given, as a plain host writes it: a line break in the value
  // reaches the file, so tests see what a module lets through.
  if (string != nullptr && *string != '\0') line += std::string(" ") + string;
  s->lines.push_back(std::move(line));
}

bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
  simhost::InjectedThrowPoint("oapiReadScenario_nextline");
  auto* s = simhost::Lookup(scn, "oapiReadScenario_nextline");
  if (s == nullptr || s->writing || s->next >= s->lines.size()) return false;
  s->current = s->lines[s->next++];
  // A second terminator: a reader that skips "KEY " on a bare "KEY" line
  // still finds an empty value instead of running past the end.
  s->current.push_back('\0');
  line = s->current.data();
  return true;
}
