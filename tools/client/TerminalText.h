// What the client prints, made safe for a terminal: names come from the
// link, and a server that sends escape sequences in them could retitle the
// window, clear the screen or rewrite what was printed before.
#pragma once

#include <string>
#include <string_view>

namespace burnwise::client {

// text with every control character shown instead of sent: C0 controls
// other than tab and line feed, and DEL, as \xHH; C1 controls (U+0080 to
// U+009F) as \u0080 to \u009F; bytes that are not UTF-8 as \xHH. The rest,
// backslashes included, stays as it is.
std::string TerminalSafe(std::string_view text);

// Writes text to stdout: as TerminalSafe gives it when stdout is a terminal,
// byte for byte when it goes to a file or a pipe, where scripts read it.
void PrintOut(std::string_view text);

}  // namespace burnwise::client
