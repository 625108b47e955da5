// burnwise-client: talks to the Burnwise link from the command line.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <iostream>

#include "tools/client/BurnPlanner.h"
#include "tools/client/Commands.h"

using namespace burnwise::client;

int main(int argc, char** argv) {
  CLI::App app{"Talks to the Burnwise link: prints the documents it answers with."};
  app.require_subcommand(1);
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  double timeoutSeconds = 10;
  app.add_option("--host", host, "server address")->capture_default_str();
  app.add_option("--port", port, "server port")->check(CLI::Range(1, 65535))->capture_default_str();
  app.add_option("--timeout", timeoutSeconds, "seconds to wait for the server")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();

  int exitCode = kExitOk;
  const Connector connect = [&](LinkConnection& link) {
    const auto timeout = std::chrono::milliseconds(std::llround(timeoutSeconds * 1000));
    link.SetTimeout(timeout);
    if (link.Connect(host, port, timeout) && link.ReadGreeting()) return true;
    std::cerr << "burnwise-client: no link at " << host << ":" << port << ": " << link.LastError()
              << "\n";
    return false;
  };

  const CommandGroups groups = AddLinkCommands(app, connect, exitCode);
  // Commands that live in files of their own register here.
  AddPlanBurnCommand(*groups.plan, connect, exitCode);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  return exitCode;
}
