// The link through the module's simulation callbacks: a new link per run,
// and a simulation end wherever the worker waits. Run under
// ThreadSanitizer too: the worker and the simulation thread meet here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "testkit/Environment.h"
#include "testkit/LinkClient.h"
#include "testkit/LinkTestSupport.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

// Runs the module through whole simulation runs while a real client talks to it over loopback.
// StartSimulation brings up the link and, the first time, learns the port; clients can connect
// after that, and Ask steps the world until an answer comes back. Each test then ends the
// simulation with the link in some state and checks that the connection closes and that a later
// run serves on the same port. The port is the one thing the fixture carries from run to run.
class LinkLifecycle : public ::testing::Test {
 protected:
  LinkLifecycle() : core_(nullptr) {
    AddEarth(world_);
    oapiRegisterModule(&core_);
    // The first run takes any free port; later runs ask for the same one,
    // so a new listener must take it while old connections linger.
    burnwise::test::SetEnvironment("BURNWISE_LISTEN", "127.0.0.1:0");
  }

  void StartSimulation() {
    world_.StartSimulation();
    // A port other than 0 means an earlier run has already written the fixed setting, and this run
    // was started with it.
    if (port_ != 0) return;
    ASSERT_NE(core_.link, nullptr);
    port_ = LocalPort(core_.link->listenSocket);
    ASSERT_NE(port_, 0);
    const std::string setting = "127.0.0.1:" + std::to_string(port_);
    burnwise::test::SetEnvironment("BURNWISE_LISTEN", setting.c_str());
  }

  // Steps the simulation until the client has its answer.
  std::optional<std::string> Ask(LinkClient& client, const std::string& message) {
    if (!client.Send(message)) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      // The answer is built inside a step on this thread, so a long read without steps in between
      // would run into its time limit.
      world_.Step();
      if (auto answer = client.ReadMessage(1ms)) return answer;
    }
    return std::nullopt;
  }

  simhost::TestWorld world_;
  BurnwiseCore core_;
  int port_ = 0;
};

TEST_F(LinkLifecycle, EveryRunHasItsOwnLinkOnTheSamePort) {
  for (int run = 0; run < 100; ++run) {
    StartSimulation();
    LinkClient client;
    ASSERT_TRUE(client.Open(port_)) << "run " << run << ": " << client.LastError();
    const auto answer = Ask(client, "06");
    ASSERT_TRUE(answer) << "run " << run << ": " << client.LastError();
    EXPECT_EQ(*answer, "06<ArrayOfString/>\n\n");
    // The client is still connected here, so the closing it then waits for is the server's.
    world_.EndSimulation();
    EXPECT_TRUE(client.WaitClosed(10s)) << "run " << run;
  }
}

struct EndCase {
  const char* name;
  // Brings the worker to the state the case is named after. A failed ASSERT in it leaves just this
  // function, so the simulation is still ended afterwards.
  std::function<void(LinkClient&, int port, const BurnwiseCore&)> reach;
};

class LinkSimulationEnd : public LinkLifecycle, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LinkSimulationEnd, EndsTheWorkerAndTheNextRunServesAgain) {
  StartSimulation();
  LinkClient client;
  GetParam().reach(client, port_, core_);
  world_.EndSimulation();
  // NoClientHasCome leaves the client unopened, and there is no closing to wait for.
  if (client.IsOpen()) {
    EXPECT_TRUE(client.WaitClosed(10s));
  }

  StartSimulation();
  LinkClient next;
  ASSERT_TRUE(next.Open(port_)) << next.LastError();
  // The plan must be empty whether the upload of the run before was cut off or had already been
  // stored.
  EXPECT_EQ(Ask(next, "04"), "04<ArrayOfManeuverData/>\n\n");
  world_.EndSimulation();
}

INSTANTIATE_TEST_SUITE_P(
    While, LinkSimulationEnd,
    ::testing::Values(EndCase{"NoClientHasCome", [](LinkClient&, int, const BurnwiseCore&) {}},
                      EndCase{"AClientIsConnected",
                              [](LinkClient& c, int port, const BurnwiseCore&) {
                                ASSERT_TRUE(c.Open(port));
                              }},
                      EndCase{"AMessageIsHalfReceived",
                              [](LinkClient& c, int port, const BurnwiseCore&) {
                                ASSERT_TRUE(c.Open(port));
                                ASSERT_TRUE(c.SendBytes("03<ArrayOfManeuverData><Maneu"));
                              }},
                      EndCase{"ARequestIsPending",
                              [](LinkClient& c, int port, const BurnwiseCore& core) {
                                ASSERT_TRUE(c.Open(port));
                                ASSERT_TRUE(c.Send("06"));
                                // Nobody steps the world after this, so the request is still
                                // unanswered when the simulation ends.
                                ASSERT_TRUE(ReachesPending(*core.link));
                              }},
                      EndCase{"AnUploadIsUnderWay",
                              [](LinkClient& c, int port, const BurnwiseCore&) {
                                ASSERT_TRUE(c.Open(port));
                                std::string plan = "03<ArrayOfManeuverData>";
                                // Sixty records of 166 bytes make a message of about 10,000 bytes.
                                // Nothing waits for the worker after the send, so the end may meet
                                // it anywhere in the upload.
                                for (int i = 0; i < 60; ++i) {
                                  plan +=
                                      "<ManeuverData><mjdStart>1</mjdStart><mjdEnd>2</mjdEnd>"
                                      "<refBodyName>Earth</refBodyName><thrustDir><x>0</x>"
                                      "<y>1</y><z>0</z></thrustDir><deltaV>1</deltaV>"
                                      "</ManeuverData>";
                                }
                                ASSERT_TRUE(c.Send(plan + "</ArrayOfManeuverData>"));
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace burnwise::test
