/*
 * Writes log lines to an optional file and to a bounded list in memory, and passes module lines on
 * to an optional echo. File and list share one state under one mutex, so lines from several
 * threads stay whole and in the same order in both. The echo has its own mutex and is called with
 * neither held. Lines are accepted before a file is opened and after it is closed; they then go
 * only to the list, if keeping is on.
 */
#include "host/shell/api/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace simhost {
namespace {

struct LogState {
  std::mutex m;
  std::FILE* file = nullptr;
  bool keeping = true;
  std::deque<std::string> kept;
  std::size_t keptBytes = 0;
};

LogState& State() {
  static LogState* s = new LogState;  // never destroyed: modules may log during exit
  return *s;
}

}  // namespace

bool OpenLogFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  if (s.file != nullptr) std::fclose(s.file);
  // Mode "w" empties an existing file. If opening fails, file is null and logging goes on without
  // one.
  s.file = std::fopen(path.c_str(), "w");
  return s.file != nullptr;
}

void CloseLogFile() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  if (s.file != nullptr) std::fclose(s.file);
  s.file = nullptr;
}

void WriteLogLine(std::string_view line) {
  std::string text(line);
  // One call must stay one line, so each break becomes a space: "a\r\nb" is written with two
  // spaces.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  if (s.file != nullptr) {
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed at each line, so the lines before a crash of the process have already left its
    // buffer.
    std::fflush(s.file);
  }
  if (!s.keeping) return;
  // The size is added before the move, which leaves text without its content.
  s.keptBytes += text.size();
  s.kept.push_back(std::move(text));
  // Drops the oldest lines until both limits hold, but keeps the newest even if it alone exceeds
  // the byte limit.
  while (s.kept.size() > 1 &&
         (s.kept.size() > kMaxKeptLogLines || s.keptBytes > kMaxKeptLogBytes)) {
    s.keptBytes -= s.kept.front().size();
    s.kept.pop_front();
  }
}

std::vector<std::string> KeptLogLines() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  return {s.kept.begin(), s.kept.end()};
}

void ClearLogLines() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  s.kept.clear();
  s.keptBytes = 0;
}

void KeepLogLines(bool on) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.m);
  // Affects only the list in memory; the file still receives lines.
  s.keeping = on;
  if (!on) {
    // Emptied for real: a cleared deque may hold on to its blocks.
    std::deque<std::string>().swap(s.kept);
    s.keptBytes = 0;
  }
}

namespace {
std::mutex g_echoMutex;
std::function<void(const std::string&)> g_echo;
}  // namespace

void WriteModuleLogLine(std::string_view line) {
  WriteLogLine(line);
  std::function<void(const std::string&)> echo;
  {
    std::lock_guard<std::mutex> lock(g_echoMutex);
    // Copied under the lock and called after it, so an echo may log or replace itself without
    // deadlock. A replaced echo can still receive a line already on its way.
    echo = g_echo;
  }
  // The echo gets the line as passed, with its line breaks.
  if (echo) echo(std::string(line));
}

void SetModuleLogEcho(std::function<void(const std::string& line)> echo) {
  std::lock_guard<std::mutex> lock(g_echoMutex);
  g_echo = std::move(echo);
}

}  // namespace simhost
