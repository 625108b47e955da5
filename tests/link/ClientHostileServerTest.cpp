// burnwise-client against a server that does not play fair: one fake
// server per case on a loopback port answers the client's request with a
// hostile document, and the client must end with a clear error and exit
// code 1 (not a crash, not gigabytes of memory), or print what it got
// without handing escape sequences to the terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"
#include "testkit/TestSockets.h"

namespace burnwise::test {
namespace {

constexpr char kGreeting[] = "Burnwise v01.00\x03";

// Sends all of bytes; false once the client has gone.
bool SendAll(SocketHandle s, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = ::send(s, bytes.data() + sent, bytes.size() - sent, kSendNoSignal);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to and including the next 0x03; false once the client has gone.
bool ReadRequest(SocketHandle s) {
  char c = 0;
  while (::recv(s, &c, 1, 0) == 1) {
    if (c == '\x03') return true;
  }
  return false;
}

// Waits until the client closes its end; what it sends is dropped.
void WaitForClose(SocketHandle s) {
  char buf[256];
  while (::recv(s, buf, sizeof buf, 0) > 0) {
  }
}

// A server for one connection, run by script on its own thread.
class FakeServer {
 public:
  using Script = std::function<void(SocketHandle)>;
  explicit FakeServer(Script script) : listener_(BoundLoopbackSocket()) {
    if (listener_ == kNoSocket || ::listen(listener_, 1) != 0) return;
    port_ = LocalPort(listener_);
    thread_ = std::thread([this, script] {
      const SocketHandle client = ::accept(listener_, nullptr, nullptr);
      if (client == kNoSocket) return;
      script(client);
      CloseSocket(client);
    });
  }
  ~FakeServer() {
    // A client that never came (a failed run) leaves accept waiting.
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    CloseSocket(listener_);
  }
  int Port() const { return port_; }

 private:
  SocketHandle listener_;
  int port_ = 0;
  std::thread thread_;
};

// The script of a server that greets, takes one request and answers it.
FakeServer::Script Answering(std::string answer) {
  return [answer](SocketHandle s) {
    if (SendAll(s, kGreeting) && ReadRequest(s) && SendAll(s, answer)) WaitForClose(s);
  };
}

using ClientRun = ProgramRun;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BURNWISE_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BURNWISE_TEST_SANITIZED 1
#endif

// A 6 GB address-space cap: a client that buffers without bound fails
// instead of taking the machine's memory. Not under a sanitizer, which
// reserves terabytes of address space for its shadow.
#if defined(BURNWISE_TEST_SANITIZED)
constexpr char kMemoryCap[] = "";
#else
constexpr char kMemoryCap[] = "ulimit -v 6000000; ";
#endif

// The client with args, its output to files, under the memory cap.
ClientRun RunClient(int port, const std::string& args) {
  return RunCommand(kMemoryCap + ("BURNWISE_LISTEN=127.0.0.1:" + std::to_string(port)) + " " +
                    (BinDir() / "burnwise-client").string() + " " + args);
}

// The client with args on a terminal (stdout and stderr both), until it exits.
ClientRun RunOnTerminal(int port, const std::vector<std::string>& args) {
  const std::string listen = "BURNWISE_LISTEN=127.0.0.1:" + std::to_string(port);
  std::vector<std::string> argv = {(BinDir() / "burnwise-client").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::putenv(const_cast<char*>(listen.c_str()));
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  ClientRun run;
  if (pid < 0) return run;
  char buf[4096];
  // The terminal's reads end (EIO) once the client has exited.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) run.out.append(buf, std::size_t(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  run.code = SystemExitCode(status);
  std::string command = "(on a terminal)";
  for (const auto& a : argv) command += " " + a;
  FinishedRuns::Instance().Add(ProgramRunReport(command, run, Streams::kMerged));
  return run;
}

std::string Nested(int depth, const std::string& open, const std::string& close = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

struct HostileCase {
  const char* name;
  FakeServer::Script script;
  std::string args;
  const char* error;  // part of the client's one error line
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class ClientHostileServer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ClientHostileServer, EndsWithOneErrorAndExitCodeOne) {
  const HostileCase& c = GetParam();
  FakeServer server(c.script);
  ASSERT_NE(server.Port(), 0);
  const ClientRun run = RunClient(server.Port(), c.args);
  EXPECT_EQ(run.code, 1) << "stdout: " << run.out.substr(0, 200) << "\nstderr: " << run.err;
  EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

const std::string kDeepVessel = "02" + Nested(65625, "<a>", "</a>") + "\x03";
const std::string kDeepTree =
    "01<CelBodyData><name>Sun</name><orbit/><children>" +
    Nested(32812, "<CelBodyData><name>x</name><orbit/><children>", "</children></CelBodyData>") +
    "</children></CelBodyData>\x03";

INSTANTIATE_TEST_SUITE_P(
    Servers, ClientHostileServer,
    ::testing::Values(HostileCase{"DeepNestingAsJson", Answering(kDeepVessel), "vessel --json",
                                  "the answer nests elements deeper than 256 levels"},
                      HostileCase{"DeepBodyTree", Answering(kDeepTree), "bodies --tree",
                                  "the answer nests elements deeper than 256 levels"},
                      HostileCase{"EndlessAnswer",
                                  [](SocketHandle s) {
                                    if (!SendAll(s, kGreeting) || !ReadRequest(s)) return;
                                    const std::string chunk(1 << 20, 'x');
                                    if (!SendAll(s, "02<VesselData>")) return;
                                    while (SendAll(s, chunk)) {
                                    }
                                  },
                                  "--timeout 2 vessel",
                                  "the answer goes on beyond 64 MiB without its end"},
                      HostileCase{"WrongCode", Answering("04<ArrayOfManeuverData/>\n\n\x03"),
                                  "vessel", "the answer to \"02\" begins with \"04\""},
                      // The code is quoted in the error line, not obeyed.
                      HostileCase{"EscapeForACode", Answering("\x1b[2J\n\x03"), "vessel",
                                  "the answer to \"02\" begins with \"\\x1B[\""},
                      HostileCase{"SlowGreeting",
                                  [](SocketHandle s) {
                                    if (SendAll(s, "Burnwise v01")) WaitForClose(s);
                                  },
                                  "--timeout 1 vessel", "no greeting from the link"},
                      HostileCase{"WrongGreeting",
                                  [](SocketHandle s) {
                                    if (SendAll(s, "Burnwise v02.00\x03")) WaitForClose(s);
                                  },
                                  "vessel", "unexpected greeting"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names with escape sequences (a window title, a screen clear): shown, not
// obeyed, on a terminal; as sent in a file or a pipe, where scripts read
// them; escaped in JSON either way.
TEST(ClientHostileNames, ReachNoTerminalAsEscapeSequences) {
  const std::string name =
      "\x1b]0;pwned\x07\x1b[2J\xC2\x9B"
      "2J\x7F\xFF";
  const std::string answer =
      "06<ArrayOfString>\n\t<string>" + name + "</string>\n</ArrayOfString>\n\n\x03";
  {
    FakeServer server(Answering(answer));
    const ClientRun run = RunOnTerminal(server.Port(), {"targets", "get"});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find_first_of("\x1b\x07\x7F"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\\x1B]0;pwned\\x07\\x1B[2J\\u009B2J\\x7F\\xFF"), std::string::npos)
        << run.out;
  }
  {
    FakeServer server(Answering(answer));
    const ClientRun run = RunClient(server.Port(), "targets get");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, answer.substr(2, answer.size() - 3));
  }
  for (const bool terminal : {false, true}) {
    FakeServer server(Answering(answer));
    const ClientRun run = terminal ? RunOnTerminal(server.Port(), {"targets", "get", "--json"})
                                   : RunClient(server.Port(), "targets get --json");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\\u001b]0;pwned\\u0007\\u001b[2J\\u009b2J\\u007f\\ufffd"),
              std::string::npos)
        << run.out;
  }
  // The tree names bodies from the answer as well.
  FakeServer server(Answering("01<CelBodyData><name>Sun\x1b[2J</name><orbit/></CelBodyData>\x03"));
  const ClientRun run = RunOnTerminal(server.Port(), {"bodies", "--tree"});
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("Sun\\x1B[2J"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace burnwise::test
