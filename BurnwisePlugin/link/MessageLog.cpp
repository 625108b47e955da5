/*
 * Turns received bytes into single host log lines and limits how many of them one client causes.
 * LogMessage passes short text without special characters straight on and builds an escaped copy
 * of the rest. MessageLogLimit only counts and decides: its caller acts on what Admit returns, and
 * the link worker calls Flush before it drops a client.
 */
#include "link/MessageLog.h"

#include <cstdio>

#include "core/HostText.h"
#include "host/api/HostApi.h"

namespace {

// Every shown byte may take four characters (\xHH), and the length note.
constexpr std::size_t kLineSize = kLoggedMessageBytes * 4 + 32;
constexpr double kWindow_s = 1.0;
constexpr char kLeftOut[] =
    "Burnwise: %llu more messages of the client within a second, not logged";

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '\\'; }

char* Escape(unsigned char c, char* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  *out++ = '\\';
  switch (c) {
    case '\n':
      *out++ = 'n';
      break;
    case '\r':
      *out++ = 'r';
      break;
    case '\t':
      *out++ = 't';
      break;
    case '\\':
      *out++ = '\\';
      break;
    // Two hex digits, high half first: 0x1B becomes \x1B.
    default:
      *out++ = 'x';
      *out++ = kHex[c >> 4];
      *out++ = kHex[c & 0xF];
  }
  return out;
}

}  // namespace

void LogMessage(const char* text, std::size_t length) {
  const std::size_t shown = length < kLoggedMessageBytes ? length : kLoggedMessageBytes;
  // A message cut at the limit is never plain, because it needs the length note.
  bool plain = shown == length;
  for (std::size_t i = 0; i < shown && plain; ++i) {
    plain = !NeedsEscape(static_cast<unsigned char>(text[i]));
  }
  // Most messages are short requests: logged as they are, without a copy.
  if (plain) return oapiWriteLog(HostText(text));
  char line[kLineSize];
  char* out = line;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (NeedsEscape(c)) {
      out = Escape(c, out);
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  *out = '\0';
  if (shown < length) {
    std::snprintf(out, static_cast<std::size_t>(line + sizeof line - out), "... (%zu bytes)",
                  length);
  }
  oapiWriteLog(line);
}

bool MessageLogLimit::Admit(double now_s) {
  if (!open_ || !(now_s - windowStart_s_ < kWindow_s)) {
    // Flush resets every field, so open_ and the window's start must be set after it. Of 450
    // messages in one window 300 are admitted, and the first message of the next window reports
    // the other 150.
    Flush();
    open_ = true;
    windowStart_s_ = now_s;
  }
  if (logged_ < kLoggedMessagesPerSecond) {
    ++logged_;
    return true;
  }
  ++leftOut_;
  return false;
}

void MessageLogLimit::Flush() {
  if (leftOut_ > 0) {
    char line[128];
    std::snprintf(line, sizeof line, kLeftOut, static_cast<unsigned long long>(leftOut_));
    oapiWriteLog(line);
  }
  *this = MessageLogLimit{};
}
