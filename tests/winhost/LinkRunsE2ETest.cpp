// The link through winhost's simulation runs, with Windows Sockets: every
// run has a link of its own on the same port, and a simulation end stops
// the worker wherever it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "testkit/LinkClient.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

// winhost stepping only when told to, so that a request stays pending
// until the test steps.
class WinhostLinkRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreeTcpPort();
    ASSERT_NE(port_, 0);
    sim_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--fast", "--modules", "Burnwise"},
        std::map<std::string, std::string>{
            {"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port_)}});
    ASSERT_TRUE(sim_->WaitForOutput("^simhost ready$", 30s)) << Lines(sim_->Errors());
  }
  void TearDown() override { EXPECT_EQ(sim_->Stop(), 0); }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
  }

  // Runs one console line and waits for its answer line.
  bool Console(const std::string& line, const std::string& answer) {
    const size_t from = sim_->Output().size();
    return sim_->Send(line) && sim_->WaitForOutput(answer, 20s, from).has_value();
  }

  // Sends a request and steps until its answer has come.
  std::optional<std::string> Ask(LinkClient& client, const std::string& message) {
    if (!client.Send(message)) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      if (!Console("step 1", "^step 1: ")) return std::nullopt;
      if (auto answer = client.ReadMessage(20ms)) return answer;
    }
    return std::nullopt;
  }

  int port_ = 0;
  std::unique_ptr<SimProcess> sim_;
};

TEST_F(WinhostLinkRuns, EveryRunHasItsOwnLinkOnTheSamePort) {
  for (int run = 0; run < 100; ++run) {
    if (run > 0) {
      ASSERT_TRUE(Console("simulation start", "^simulation: started$")) << run;
    }
    LinkClient client;
    ASSERT_TRUE(client.Open(port_, 20s)) << "run " << run << ": " << client.LastError();
    EXPECT_EQ(Ask(client, "06"), "06<ArrayOfString/>\n\n") << "run " << run;
    ASSERT_TRUE(Console("simulation end", "^simulation: ended$")) << run;
    EXPECT_TRUE(client.WaitClosed(20s)) << "run " << run;
  }
  EXPECT_FALSE(sim_->WaitForLog("Burnwise Error", 0ms)) << Lines(sim_->LogLines());
}

// winhost's own console commands answer every line, also the ones they
// cannot carry out, and the session goes on.
TEST_F(WinhostLinkRuns, TheHostsCommandsSayWhatTheyCannotDo) {
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"simulation start", "^error: simulation: running already$"},
      {"simulation", "^error: simulation needs end or start$"},
      {"simulation end", "^simulation: ended$"},
      {"simulation end", "^error: simulation: not running already$"},
      {"cmd Nothing", "^error: no custom command \"Nothing\"$"},
      {"simulation start", "^simulation: started$"},
  };
  for (const auto& c : cases) EXPECT_TRUE(Console(c.line, c.answer)) << c.line;
  LinkClient client;
  ASSERT_TRUE(client.Open(port_, 20s)) << client.LastError();
  EXPECT_EQ(Ask(client, "04"), "04<ArrayOfManeuverData/>\n\n");
}

struct EndCase {
  const char* name;
  // Brings the link to the state the simulation ends in.
  std::function<void(LinkClient&, int port, SimProcess&)> reach;
};

// Test names carry the case's name, not its bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WinhostSimulationEnd : public WinhostLinkRuns,
                             public ::testing::WithParamInterface<EndCase> {};

TEST_P(WinhostSimulationEnd, EndsTheWorkerAndTheNextRunServesAgain) {
  LinkClient client;
  GetParam().reach(client, port_, *sim_);
  ASSERT_TRUE(Console("simulation end", "^simulation: ended$"));
  if (client.IsOpen()) {
    EXPECT_TRUE(client.WaitClosed(20s));
  }

  ASSERT_TRUE(Console("simulation start", "^simulation: started$"));
  LinkClient next;
  ASSERT_TRUE(next.Open(port_, 20s)) << next.LastError();
  EXPECT_EQ(Ask(next, "04"), "04<ArrayOfManeuverData/>\n\n");
}

std::string LargePlan() {
  std::string plan = "03<ArrayOfManeuverData>";
  for (int i = 0; i < 60; ++i) {
    plan +=
        "<ManeuverData><mjdStart>1</mjdStart><mjdEnd>2</mjdEnd><refBodyName>Earth</refBodyName>"
        "<thrustDir><x>0</x><y>1</y><z>0</z></thrustDir><deltaV>1</deltaV></ManeuverData>";
  }
  return plan + "</ArrayOfManeuverData>";
}

INSTANTIATE_TEST_SUITE_P(
    While, WinhostSimulationEnd,
    ::testing::Values(EndCase{"NoClientHasCome", [](LinkClient&, int, SimProcess&) {}},
                      EndCase{"AClientIsIdle", [](LinkClient& c, int port,
                                                  SimProcess&) { ASSERT_TRUE(c.Open(port, 20s)); }},
                      EndCase{"AMessageIsHalfReceived",
                              [](LinkClient& c, int port, SimProcess&) {
                                ASSERT_TRUE(c.Open(port, 20s));
                                ASSERT_TRUE(c.SendBytes("03<ArrayOfManeuverData><Maneu"));
                              }},
                      // The worker logs a message before it hands it over; with no step
                      // taken, the request is then outstanding when the simulation ends.
                      EndCase{"ARequestIsPending",
                              [](LinkClient& c, int port, SimProcess& sim) {
                                ASSERT_TRUE(c.Open(port, 20s));
                                ASSERT_TRUE(c.Send("06"));
                                ASSERT_TRUE(sim.WaitForLog("^06$", 20s));
                              }},
                      EndCase{"AnUploadIsUnderWay",
                              [](LinkClient& c, int port, SimProcess&) {
                                ASSERT_TRUE(c.Open(port, 20s));
                                ASSERT_TRUE(c.Send(LargePlan()));
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace burnwise::test
