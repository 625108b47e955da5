// The host's log, <root>/simhost.log: one line per oapiWriteLog, written
// and flushed at once, from any thread. The lines are also kept in memory
// (the most recent ones) so that tests can read what was logged.
#pragma once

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

// Lines logged since the last ClearLogLines (the newest kMaxKeptLogLines).
std::vector<std::string> KeptLogLines();
void ClearLogLines();

constexpr size_t kMaxKeptLogLines = 100000;

// A module's line (oapiWriteLog): logged as above, then handed to the echo
// (the console shows it), on the caller's thread, outside the log's lock.
void WriteModuleLogLine(std::string_view line);
// Sets the echo of module lines; an empty function ends it.
void SetModuleLogEcho(std::function<void(const std::string& line)> echo);

}  // namespace simhost
