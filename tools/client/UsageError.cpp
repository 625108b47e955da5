#include "tools/client/UsageError.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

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

}  // namespace

int ReportUsageError(const CLI::App& app, const CLI::ParseError& error, std::ostream& err) {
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
    err << "burnwise-client: " << error.what() << "\n";
  }
  return kExitUsage;
}

}  // namespace burnwise::client
