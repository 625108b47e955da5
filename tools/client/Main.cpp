// burnwise-client: talks to the Burnwise link from the command line.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "tools/client/BurnPlanner.h"
#include "tools/client/Commands.h"
#include "tools/client/LinkAddress.h"
#include "tools/client/ManeuverCommands.h"
#include "tools/client/OptionChecks.h"
#include "tools/client/OrbitCommand.h"
#include "tools/client/PlanAddCommand.h"
#include "tools/client/PlanShowCommand.h"
#include "tools/client/SummaryRouter.h"
#include "tools/client/UsageError.h"

using namespace burnwise::client;

namespace {

std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// Connects at once; with --wait, a link that is not there yet is waited for,
// saying so once. False, with one line on err, when there is none.
bool ConnectOrWait(LinkConnection& link, const LinkAddress& address,
                   std::chrono::milliseconds timeout, double waitSeconds, std::ostream& err) {
  const std::string at = address.host + ":" + std::to_string(address.port);
  if (link.Connect(address.host, address.port, timeout, std::chrono::milliseconds(0))) return true;
  if (waitSeconds <= 0) {
    err << "burnwise-client: no link at " << at << ": " << link.LastError() << "\n";
    return false;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g s", waitSeconds);
  err << "burnwise-client: no link at " << at << " yet (" << link.LastError() << "); waiting up to "
      << seconds << " for it\n";
  if (link.Connect(address.host, address.port, timeout, Millis(waitSeconds))) return true;
  err << "burnwise-client: no link at " << at << " after waiting " << seconds << ": "
      << link.LastError() << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Talks to the Burnwise link: prints the documents it answers with.\n"
      "The link is at BURNWISE_LISTEN (ADDRESS[:PORT], or a port alone) unless "
      "--host and --port say otherwise; 127.0.0.1:39399 without it."};
  app.require_subcommand(1);
  app.set_version_flag("--version", kClientVersion);
  std::string settingError;
  const auto fromSetting = LinkAddressFromSetting(std::getenv("BURNWISE_LISTEN"), settingError);
  LinkAddress address = fromSetting.value_or(LinkAddress{"127.0.0.1", kDefaultPort});
  double timeoutSeconds = 10;
  double waitSeconds = 0;
  auto* hostOption =
      app.add_option("--host", address.host, "server address")->capture_default_str();
  auto* portOption = app.add_option("--port", address.port, "server port")
                         ->check(PortNumber())
                         ->capture_default_str();
  app.add_option("--timeout", timeoutSeconds, "seconds to wait for an answer")
      ->check(Seconds(false))
      ->capture_default_str();
  app.add_option("--wait", waitSeconds,
                 "seconds to retry a refused connection (a server that is starting)")
      ->check(Seconds(true))
      ->capture_default_str();
  // Runs before any command: a setting that cannot be read is a usage error,
  // unless both of its parts are given on the command line.
  app.parse_complete_callback([&] {
    if (!fromSetting && (hostOption->count() == 0 || portOption->count() == 0)) {
      throw CLI::ValidationError(settingError);
    }
  });

  int exitCode = kExitOk;
  const Connector connect = [&](LinkConnection& link) {
    link.SetTimeout(Millis(timeoutSeconds));
    const std::string at = address.host + ":" + std::to_string(address.port);
    if (!ConnectOrWait(link, address, Millis(timeoutSeconds), waitSeconds, std::cerr)) {
      return false;
    }
    if (!link.ReadGreeting()) {
      // A link that serves another client greets only once that one has gone.
      std::cerr << "burnwise-client: no greeting from the link at " << at << ": "
                << link.LastError() << " (it serves one client at a time)\n";
      return false;
    }
    return true;
  };

  const CommandGroups groups = AddLinkCommands(app, connect, exitCode);
  // Commands that live in files of their own register here.
  AddPlanBurnCommand(*groups.plan, connect, exitCode);
  AddPlanAddCommand(*groups.plan, connect, exitCode);
  AddManeuverCommands(*groups.plan, connect, exitCode);
  AddPlanShowCommand(*groups.plan, connect, exitCode);
  AddOrbitCommand(app, connect, exitCode);
  // "plan burn" writes its sizing summary before the plan it read back:
  // the summary goes to stderr, so that stdout is the document alone.
  SummaryRouter burnOutput(std::cerr.rdbuf(), std::cout.rdbuf());
  std::optional<StreamRedirect> burnRedirect;
  groups.plan->get_subcommand("burn")->preparse_callback(
      [&](std::size_t) { burnRedirect.emplace(std::cout, &burnOutput); });

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // Help goes to stdout for every command, "plan burn" too.
    burnRedirect.reset();
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    burnRedirect.reset();
    return ReportUsageError(app, e, std::cerr);
  }
  return exitCode;
}
