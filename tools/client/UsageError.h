// How burnwise-client tells a command line it cannot run: one line on
// stderr that names what was wrong, and the exit code 2.
#pragma once

#include <iosfwd>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace burnwise::client {

// A word where a command belongs is named ("'foo' is not a command") with
// the commands there are; a group given without its command lists its
// commands; anything else is the parser's own message. Returns 2.
int ReportUsageError(const CLI::App& app, const CLI::ParseError& error, std::ostream& err);

}  // namespace burnwise::client
