// The host's log, <root>/simhost.log: one line per oapiWriteLog, written
// and flushed at once, from any thread. Tests read what was logged from a
// bounded window of the most recent lines kept in memory; a process that
// does not need them (the simhost executable) keeps none.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

// Starts a new log file (truncated); lines written before go to memory only.
// Returns false (and keeps logging to memory) when the file cannot be opened.
bool OpenLogFile(const std::string& path);
void CloseLogFile();

// Appends one line; embedded line breaks are replaced by blanks so one call
// is always one line.
void WriteLogLine(std::string_view line);

// The window of kept lines: at most this many lines and bytes of text; the
// oldest lines leave it first (the newest line is always kept).
constexpr std::size_t kMaxKeptLogLines = 10000;
constexpr std::size_t kMaxKeptLogBytes = 4 * 1024 * 1024;

// Lines logged since the last ClearLogLines, as far as the window holds them.
std::vector<std::string> KeptLogLines();
void ClearLogLines();
// Whether lines are kept in memory at all (on at start). Turning it off
// empties the window.
void KeepLogLines(bool on);

// A module's line (oapiWriteLog): logged as above, then handed to the echo
// (the console shows it), on the caller's thread, outside the log's lock.
void WriteModuleLogLine(std::string_view line);
// Sets the echo of module lines; an empty function ends it.
void SetModuleLogEcho(std::function<void(const std::string& line)> echo);

}  // namespace simhost
