// The log line of a received message.
#pragma once

#include <cstddef>

// Most bytes of a message that its log line shows.
constexpr std::size_t kLoggedMessageBytes = 1000;

// Writes the message text[0, length) to the host log as one line: control
// characters, line breaks and the backslash escaped (\n, \r, \t, \\, \xHH),
// so that no message can write a line of its own; a message longer than
// kLoggedMessageBytes is shown as its first kLoggedMessageBytes bytes and
// its length, "... (15997 bytes)".
void LogMessage(const char* text, std::size_t length);
