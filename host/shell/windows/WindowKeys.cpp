// The console's "type HANDLE TEXT": the user types a line into a window, as
// the keyboard would deliver it to the window that has the focus: one
// WM_CHAR per character, then Return.
#include <cstdlib>
#include <sstream>

#include "host/shell/session/ConsoleCommands.h"
#include "host/shell/windows/WindowTable.h"

namespace simhost::windows {
namespace {

constexpr WPARAM kReturn = '\r';

void TypeCommand(const std::string& args, std::ostream& out) {
  const std::size_t blank = args.find(' ');
  const std::string handleText = args.substr(0, blank);
  char* end = nullptr;
  const unsigned long long value = std::strtoull(handleText.c_str(), &end, 0);
  if (handleText.empty() || *end != '\0') {
    out << "error: type needs a window handle and a line: type HANDLE TEXT\n";
    return;
  }
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
  if (!WindowTable::Get().Find(h)) {
    out << "error: type " << handleText << ": no such window\n";
    return;
  }
  const std::string text = blank == std::string::npos ? "" : args.substr(blank + 1);
  for (unsigned char c : text) SendMessageA(h, WM_CHAR, c, 0);
  SendMessageA(h, WM_CHAR, kReturn, 0);
  out << "type " << handleText << ": " << text.size() << " characters and Return\n";
}

const bool kRegistered = RegisterConsoleCommand(
    "type", "type HANDLE TEXT: type a line into a window (WM_CHAR each, then Return)", TypeCommand);

}  // namespace
}  // namespace simhost::windows
