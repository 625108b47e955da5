#include "tools/client/UsageError.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "tools/client/Commands.h"

namespace burnwise::client {
namespace {

std::string CommandList(const CLI::App& group) {
  std::string list;
  for (const CLI::App* c : group.get_subcommands([](const CLI::App*) { return true; })) {
    list += (list.empty() ? "" : ", ") + c->get_name();
  }
  return list;
}

// The first word that looks like an option and that no command took, with
// the command it was given to ("" for the client itself).
std::optional<std::pair<std::string, std::string>> UnknownOption(const CLI::App& app) {
  const CLI::App* at = &app;
  std::string path;
  while (true) {
    for (const std::string& word : at->remaining()) {
      if (word.size() > 1 && word[0] == '-') return std::make_pair(word, path);
    }
    if (at->get_subcommands().empty()) return std::nullopt;
    at = at->get_subcommands().front();
    path += (path.empty() ? "" : " ") + at->get_name();
  }
}

// " plan burn" for a message about an option of "plan burn" ("--dv: ..."),
// "" for one of the client's own options or no option.
std::string HelpPathOf(const CLI::App& app, const std::string& message) {
  const std::string option = message.substr(0, message.find_first_of(": "));
  std::string path, found;
  for (const CLI::App* at = &app;;) {
    if (at->get_option_no_throw(option) != nullptr) found = path;
    if (at->get_subcommands().empty()) return found;
    at = at->get_subcommands().front();
    path += " " + at->get_name();
  }
}

}  // namespace

int ReportUsageError(const CLI::App& app, const CLI::ParseError& error, std::ostream& err) {
  if (const auto unknown = UnknownOption(app)) {
    err << "burnwise-client: unknown option " << unknown->first << "; see " << kClientName
        << (unknown->second.empty() ? "" : " " + unknown->second) << " --help\n";
    return kExitUsage;
  }
  // The deepest command that was given, and the words that named it.
  const CLI::App* at = &app;
  std::string path;
  while (!at->get_subcommands().empty()) {
    at = at->get_subcommands().front();
    path += (path.empty() ? "" : " ") + at->get_name();
  }
  const bool group = !at->get_subcommands([](const CLI::App*) { return true; }).empty();
  const auto rest = at->remaining();
  if (group && !rest.empty() && rest.front().rfind("-", 0) != 0) {
    err << "burnwise-client: '" << (path.empty() ? "" : path + " ") << rest.front()
        << "' is not a command; " << (path.empty() ? "the commands are" : "'" + path + "' has")
        << " " << CommandList(*at) << "\n";
  } else if (group && rest.empty() && error.get_name() == "RequiredError") {
    err << "burnwise-client: " << (path.empty() ? "give a command" : "'" + path + "' needs one of")
        << ": " << CommandList(*at) << " (--help tells more)\n";
  } else {
    err << "burnwise-client: " << error.what() << "; see " << kClientName
        << HelpPathOf(app, error.what()) << " --help\n";
  }
  return kExitUsage;
}

}  // namespace burnwise::client
