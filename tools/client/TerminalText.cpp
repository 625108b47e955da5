/*
 * Copies text one UTF-8 sequence at a time, spelling out control characters and malformed bytes as
 * escapes; PrintOut applies this only for a terminal.
 */
#include "tools/client/TerminalText.h"

#include <cstdio>
#include <iostream>

#include "platform/Terminal.h"
#include "tools/client/JsonAnswer.h"

namespace burnwise::client {
namespace {

void AppendCode(std::string& out, const char* format, unsigned code) {
  char shown[8];
  std::snprintf(shown, sizeof shown, format, code);
  out += shown;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0 || (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
      AppendCode(out, "\\x%02X", c);
      // Only one byte is skipped, so a valid sequence right after a bad byte is still recognized.
      ++i;
      continue;
    }
    // U+0080 to U+009F are C2 80 to C2 9F.
    const auto next = length == 2 ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == 0xC2 && next < 0xA0) {
      AppendCode(out, "\\u%04X", next);
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

void PrintOut(std::string_view text) {
  if (platform::IsTerminal(stdout)) {
    std::cout << TerminalSafe(text);
  } else {
    std::cout << text;
  }
}

}  // namespace burnwise::client
