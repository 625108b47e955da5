// The log line of a received message, and the limit on how many lines one
// client's messages may write.
#pragma once

#include <cstddef>
#include <cstdint>

// Most bytes of a message that its log line shows.
constexpr std::size_t kLoggedMessageBytes = 1000;

// Writes the message text[0, length) to the host log as one line: control
// characters, line breaks and the backslash escaped (\n, \r, \t, \\, \xHH),
// so that no message can write a line of its own; a message longer than
// kLoggedMessageBytes is shown as its first kLoggedMessageBytes bytes and
// its length, "... (15997 bytes)".
void LogMessage(const char* text, std::size_t length);

// Most lines a client's messages write in one second. A client flooding the
// link with hundreds of thousands of messages a second would otherwise
// grow the log (and the console that shows it) by megabytes a second, one
// identical line after another.
constexpr std::size_t kLoggedMessagesPerSecond = 300;

// Counts one client's messages against kLoggedMessagesPerSecond in windows
// of a second that begin with the first message after the last one ended.
class MessageLogLimit {
 public:
  // Whether the message that came at now_s (seconds on a steady clock) is
  // logged; one beyond the window's share is counted instead. A window that
  // ends with messages left out writes one line that says how many.
  bool Admit(double now_s);
  // Writes the line of the current window's messages left out, if any, and
  // starts afresh: for when the client goes.
  void Flush();

 private:
  double windowStart_s_ = 0.0;
  bool open_ = false;  // a window has begun
  std::size_t logged_ = 0;
  std::uint64_t leftOut_ = 0;
};
