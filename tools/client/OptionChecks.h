// Checks of burnwise-client's option values whose failures say what the
// option takes ("--port: expects a port number from 1 to 65535, not
// \"abc\""), before anything connects.
#pragma once

#include <CLI/CLI.hpp>

namespace burnwise::client {

CLI::Validator PortNumber();
// A number of seconds: above 0, or 0 and more when zero is allowed.
CLI::Validator Seconds(bool zeroAllowed);
// Any finite number; `what` names it ("a delta-v in m/s").
CLI::Validator FiniteNumber(const char* what);
// A direction "plan burn --dir" takes.
CLI::Validator BurnDirectionName();

}  // namespace burnwise::client
