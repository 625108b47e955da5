/*
 * Gathers characters into whole lines and hands each on under one lock, to the sink or else to the
 * stream. Text written to a ConsoleStream waits until a line break arrives. Log lines are made fit
 * to show by a separate function that keeps no state.
 */
#include "host/shell/session/ConsoleOutput.h"

#include <cstdio>

namespace simhost {

constexpr char kErrorPrefix[] = "error:";

void ConsoleOutput::Line(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_);
  if (sink_) {
    // Called with the lock held, so a sink that calls Line or SetSink on this object would
    // deadlock.
    sink_(line);
    return;
  }
  out_ << line << '\n';
  out_.flush();
}

void ConsoleOutput::SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(m_);
  sink_ = std::move(sink);
}

ConsoleStream::ConsoleStream(ConsoleOutput& output) : std::ostream(nullptr), buf_(output) {
  // The buffer is a member, built after the base, so it is set here; that also clears the bad
  // state a null buffer leaves.
  rdbuf(&buf_);
}

void ConsoleStream::LineBuf::Emit() {
  if (pending.rfind(kErrorPrefix, 0) == 0) ++errors;
  output.Line(pending);
  pending.clear();
}

int ConsoleStream::LineBuf::overflow(int c) {
  if (c == traits_type::eof()) return 0;
  if (c == '\n') {
    Emit();
  } else {
    pending.push_back(static_cast<char>(c));
  }
  return c;
}

std::streamsize ConsoleStream::LineBuf::xsputn(const char* s, std::streamsize n) {
  // The cast keeps a 0xFF byte from being taken for eof.
  for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
  return n;
}

// A flush without a line break keeps the text for the line it begins.
int ConsoleStream::LineBuf::sync() { return 0; }

std::string ConsoleLogLine(const std::string& line, size_t maxLength) {
  std::string shown;
  size_t i = 0;
  // An escape goes in whole, so the text can pass the limit by up to three characters.
  for (; i < line.size() && shown.size() < maxLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown.push_back(char(c));
    }
  }
  if (i < line.size()) {
    shown += " ... (" + std::to_string(line.size() - i) + " more characters in simhost.log)";
  }
  return shown;
}

}  // namespace simhost
