// The link worker over loopback: greeting, framing at 0x03, the receive
// buffer's limit, one client at a time, start-up failure and shutdown
// wherever the worker waits. The test thread plays the simulation thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/Socket.h"
#include "protocol/MessageCode.h"
#include "testkit/Environment.h"
#include "testkit/LinkClient.h"
#include "tests/link/LinkFixture.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

// Tests the running worker with real clients, while the test itself calls ServePendingRequest
// whenever an answer is due; until then a request stays pending. Both threads meet in link_.state,
// which the tests poll to learn where the worker stands. LinkWorker starts the link before each
// test and shuts it down after, whereas the start-up tests set the environment and call Start
// themselves. The constant has to match the worker's real buffer size, because one test fills that
// buffer to the byte.
constexpr int kReceiveBuffer = 16000;

class LinkWorker : public LinkFixture {
 protected:
  void SetUp() override {
    burnwise::test::SetEnvironment("BURNWISE_LISTEN", "127.0.0.1:0");  // any free port
    // The setting must be in place before this call. If Start fails, the test body is skipped but
    // TearDown still runs.
    ASSERT_TRUE(link_.Start());
    port_ = LocalPort(link_.listenSocket);
    ASSERT_NE(port_, 0);
  }
  // Ends the worker before the members it works with are destroyed. The shutdown tests have closed
  // the link by then, so this has to be harmless on a link that is already down.
  void TearDown() override { link_.Shutdown(); }

  // Serves requests as post-steps would until the client has an answer.
  std::optional<std::string> Answer(LinkClient& client) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      // Called on every round, also while nothing is pending, because the test can't tell when the
      // worker will hand over the request.
      core_.ServePendingRequest(world_.Mjd());
      if (auto answer = client.ReadMessage(2ms)) return answer;
    }
    return std::nullopt;
  }

  std::optional<std::string> Ask(LinkClient& client, const std::string& message) {
    if (!client.Send(message)) return std::nullopt;
    return Answer(client);
  }

  // Polls until the log holds count lines containing text (that are text,
  // with wholeLine).
  bool LoggedTimes(const std::string& text, std::size_t count, bool wholeLine = false) {
    const auto n = [&] { return wholeLine ? LoggedExactly(text) : Logged(text).size(); };
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (n() < count) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(1ms);
    }
    // More lines than expected fail as well, though just those that are there when the count is
    // reached; a later duplicate goes unseen.
    return n() == count;
  }

  int port_ = 0;
};

TEST_F(LinkWorker, GreetsTheClientBeforeItSendsAnything) {
  LinkClient client;
  // Connect leaves the greeting unread, while Open, which the other tests use, has already taken
  // it.
  ASSERT_TRUE(client.Connect("127.0.0.1", port_, 10s)) << client.LastError();
  EXPECT_EQ(client.ReadExact(16, 10s), std::string(kGreeting));
  // There is no wait before this check, so the worker must set the state before it sends the
  // greeting.
  EXPECT_EQ(link_.state.load(), Ready);
}

TEST_F(LinkWorker, AMessageInPiecesIsHandledOnceWhenItsTerminatorArrives) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_)) << client.LastError();
  // The cuts fall inside a tag, inside a name and, further down, between the two digits of a code,
  // so no piece makes sense by itself.
  ASSERT_TRUE(client.SendBytes("05<ArrayOfStr"));
  ASSERT_TRUE(client.SendBytes("ing><string>piece"));
  ASSERT_TRUE(client.SendBytes("s</string></ArrayOfString>"));
  ASSERT_TRUE(client.SendBytes("\x03"));
  ASSERT_TRUE(client.SendBytes("0"));
  ASSERT_TRUE(client.SendBytes("6"));
  ASSERT_TRUE(client.SendBytes("\x03"));
  const auto answer = Answer(client);
  ASSERT_TRUE(answer) << client.LastError();
  EXPECT_EQ(*answer, "06<ArrayOfString>\n\t<string>pieces</string>\n</ArrayOfString>\n\n");
  EXPECT_TRUE(LoggedTimes("<string>pieces</string>", 1));
  // One answer only: the next request gets its own.
  EXPECT_EQ(Ask(client, "04").value_or("").substr(0, 2), "04");
  // Had the pieces "0" and "6" been handled separately, no line would be exactly "06"; handled
  // twice, there would be two.
  EXPECT_EQ(LoggedExactly("06"), 1u);
}

TEST_F(LinkWorker, TwoMessagesInOneReceiveAreAnsweredInOrder) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_)) << client.LastError();
  // The literals are split because "\x03" directly followed by a digit would be read as one longer
  // hex escape. Of the four messages the upload and "07" get no answer, so the two reads are
  // answered back to back, and the second shows the uploaded name.
  ASSERT_TRUE(
      client.SendBytes("05<ArrayOfString><string>t</string></ArrayOfString>\x03"
                       "04\x03"
                       "07\x03"
                       "06\x03"));
  EXPECT_EQ(Answer(client), "04<ArrayOfManeuverData/>\n\n");
  EXPECT_EQ(Answer(client), "06<ArrayOfString>\n\t<string>t</string>\n</ArrayOfString>\n\n");
}

// An answer ready while the worker still watches for it, and one that comes
// once it sleeps on its wake-up, go out alike, one after the other: the
// wake-up left from an answer seen while watching only makes the next wait
// look at the state again.
TEST_F(LinkWorker, AnAnswerSoonAndAnAnswerLateBothGoOutInTurn) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_)) << client.LastError();
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(client.Send(i % 2 == 0 ? "04" : "06"));
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Waits for the worker to hand over the request, so that the pause below is counted from that
    // moment. The deadline turns a stuck worker into a failure instead of a hang.
    while (link_.state.load() != RequestPending && std::chrono::steady_clock::now() < end) {
      std::this_thread::yield();
    }
    ASSERT_EQ(link_.state.load(), RequestPending);
    // Every other answer comes well after the worker has stopped watching.
    if (i % 2 == 1) std::this_thread::sleep_for(5ms);
    core_.ServePendingRequest(world_.Mjd());
    // Nothing is served during this read, so a wake-up that got lost would show as a timeout here.
    const auto answer = client.ReadMessage(10s);
    ASSERT_TRUE(answer) << client.LastError();
    EXPECT_EQ(answer->substr(0, 2), i % 2 == 0 ? "04" : "06") << "answer " << i;
  }
}

TEST_F(LinkWorker, APartOfTheNextMessageWaitsForTheRest) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_)) << client.LastError();
  ASSERT_TRUE(
      client.SendBytes("06\x03"
                       "0"));
  EXPECT_EQ(Answer(client).value_or("").substr(0, 2), "06");
  // The "0" that came with the first message and this "4" together make the code "04".
  ASSERT_TRUE(client.SendBytes("4\x03"));
  EXPECT_EQ(Answer(client), "04<ArrayOfManeuverData/>\n\n");
}

TEST_F(LinkWorker, AFullBufferWithoutTerminatorDropsTheClient) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_)) << client.LastError();
  // Exactly a full buffer with its terminator as the last byte still fits.
  std::string full = "05<ArrayOfString><string>big</string></ArrayOfString>";
  // The upload is 53 bytes long, so 15,946 spaces bring it to 15,999, and Send adds the terminator
  // as byte 16,000. White space after the root element does no harm to the document.
  full.append(kReceiveBuffer - 1 - full.size(), ' ');
  ASSERT_TRUE(client.Send(full));
  // An upload has no answer of its own, so the name read back is the proof that it was taken.
  EXPECT_EQ(Ask(client, "06"), "06<ArrayOfString>\n\t<string>big</string>\n</ArrayOfString>\n\n");

  // With 16,000 bytes and no terminator there is no room left to receive one, so the message could
  // never be completed.
  ASSERT_TRUE(client.SendBytes(std::string(kReceiveBuffer, 'a')));
  EXPECT_TRUE(client.WaitClosed(10s));

  LinkClient next;
  ASSERT_TRUE(next.Open(port_)) << next.LastError();
  // The new client must start with an empty buffer, or its request would not fit behind the bytes
  // of the dropped one.
  EXPECT_EQ(Ask(next, "06").value_or("").substr(0, 2), "06");
}

TEST_F(LinkWorker, ASecondClientIsGreetedOnceTheFirstHasGone) {
  LinkClient first;
  ASSERT_TRUE(first.Open(port_)) << first.LastError();
  LinkClient second;
  // The system completes the connection in the listen queue, so this succeeds although the worker
  // is still busy with the first client.
  ASSERT_TRUE(second.Connect("127.0.0.1", port_, 10s)) << second.LastError();
  ASSERT_TRUE(second.Send("06"));  // queued with the connection
  // No greeting within 300 ms means the worker has not taken this connection yet.
  EXPECT_EQ(second.ReadExact(1, 300ms), std::nullopt);
  EXPECT_EQ(Ask(first, "04").value_or("").substr(0, 2), "04");
  first.Close();
  EXPECT_TRUE(second.ReadGreeting(10s)) << second.LastError();
  // The request was sent ahead of the greeting and must still be there to be answered.
  EXPECT_EQ(Answer(second).value_or("").substr(0, 2), "06");
}

TEST_F(LinkWorker, AClientThatLeftWithARequestOutstandingIsNoticed) {
  {
    LinkClient gone;
    ASSERT_TRUE(gone.Open(port_)) << gone.LastError();
    ASSERT_TRUE(gone.Send("06"));
    // Makes sure that the worker has taken the request before the client leaves at the end of this
    // block; otherwise it might find a closed connection and no request.
    ASSERT_TRUE(LoggedTimes("06", 1, true));
  }
  // The answer goes nowhere; the worker then serves the next client.
  LinkClient next;
  ASSERT_TRUE(next.Connect("127.0.0.1", port_, 10s));
  const auto end = std::chrono::steady_clock::now() + 10s;
  // Serving goes on during the wait for the greeting, since the worker may still be waiting for
  // the answer to the request left behind.
  while (!next.ReadGreeting(2ms) && std::chrono::steady_clock::now() < end) {
    core_.ServePendingRequest(world_.Mjd());
  }
  EXPECT_EQ(Ask(next, "04").value_or("").substr(0, 2), "04");
}

// Where the worker stands when the link is shut down.
struct ShutdownCase {
  const char* name;
  // Gets the link as well, for the case that has to watch its state. The client may stay unopened.
  std::function<void(LinkClient&, int port, const LinkServer&)> reach;
};

class LinkShutdown : public LinkWorker, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(LinkShutdown, EndsTheWorkerWhereverItWaits) {
  LinkClient client;
  GetParam().reach(client, port_, link_);
  link_.Shutdown();
  // Both handles are reset, which shows that the worker has ended and that the port is free for
  // another Start.
  EXPECT_EQ(link_.worker, nullptr);
  EXPECT_EQ(link_.listenSocket, INVALID_SOCKET);
  if (client.IsOpen()) {
    EXPECT_TRUE(client.WaitClosed(10s));
  }
  link_.Shutdown();  // a second time does nothing
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LinkShutdown,
    ::testing::Values(ShutdownCase{"ForAClient", [](LinkClient&, int, const LinkServer&) {}},
                      ShutdownCase{"ForAClientToSend",
                                   [](LinkClient& c, int port, const LinkServer&) {
                                     ASSERT_TRUE(c.Open(port));
                                   }},
                      ShutdownCase{"ForTheRestOfAMessage",
                                   [](LinkClient& c, int port, const LinkServer&) {
                                     ASSERT_TRUE(c.Open(port));
                                     ASSERT_TRUE(c.SendBytes("05<ArrayOfString><str"));
                                   }},
                      ShutdownCase{"ForAnAnswer",
                                   [](LinkClient& c, int port, const LinkServer& link) {
                                     ASSERT_TRUE(c.Open(port));
                                     ASSERT_TRUE(c.Send("04"));
                                     ASSERT_TRUE(ReachesPending(link));
                                     // Nothing serves the request in this test, so its kind is
                                     // still set and the worker is waiting when Shutdown comes.
                                     ASSERT_EQ(link.requestKind.load(), ManeuverPlan);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

using LinkStartup = LinkFixture;

TEST_F(LinkStartup, APortTakenByAnotherProgramGivesTheBindLine) {
  // Holds the port until the end of the test, so Start finds it in use.
  const TakenPort other;
  ASSERT_NE(other.Port(), 0);
  const std::string setting = "127.0.0.1:" + std::to_string(other.Port());
  burnwise::test::SetEnvironment("BURNWISE_LISTEN", setting.c_str());

  EXPECT_FALSE(link_.Start());
  EXPECT_EQ(Logged("Burnwise Error: bind failed with error: 10048").size(), 1u);
  EXPECT_EQ(link_.state.load(), NoClient);
  // Without a worker there is nothing to shut down, and this fixture has no TearDown that would do
  // it.
  EXPECT_EQ(link_.worker, nullptr);
  core_.ServePendingRequest(world_.Mjd());  // nothing to answer, nothing breaks
  EXPECT_EQ(link_.state.load(), NoClient);
}

TEST_F(LinkStartup, SaysWhereItListensWithThePortActuallyBound) {
  burnwise::test::SetEnvironment("BURNWISE_LISTEN", "127.0.0.1:0");
  ASSERT_TRUE(link_.Start());
  const int port = LocalPort(link_.listenSocket);
  ASSERT_NE(port, 0);
  const std::vector<std::string> lines = Logged("listening");
  ASSERT_EQ(lines.size(), 1u);
  // The setting said port 0, so the line is of use to a reader just because it names the port that
  // was really bound.
  EXPECT_EQ(lines[0], "Burnwise: link listening on 127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(std::string(link_.port), std::to_string(port));
  // LinkStartup is the plain fixture, so a test that started the worker has to end it.
  link_.Shutdown();
}

TEST_F(LinkStartup, AnUnreadableSettingIsOneErrorLineAndNoListening) {
  // In turn: a port above 65535, a colon with no port, an address that is itself full of colons,
  // and a text with a space and a line break.
  for (const char* setting : {"127.0.0.1:99999", "localhost:", "::1", "a b\n:1"}) {
    world_.ClearRecords();
    burnwise::test::SetEnvironment("BURNWISE_LISTEN", setting);
    EXPECT_FALSE(link_.Start()) << setting;
    EXPECT_EQ(link_.listenSocket, INVALID_SOCKET) << setting;
    EXPECT_EQ(link_.worker, nullptr) << setting;
    const std::vector<std::string> lines = world_.LogLines();
    ASSERT_EQ(lines.size(), 1u) << setting;
    EXPECT_EQ(lines[0].rfind("Burnwise Error: BURNWISE_LISTEN=", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("the link does not listen"), std::string::npos) << lines[0];
    // The refused setting is quoted in the message, and its line break must not split the log line
    // in two.
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
  }
}

TEST_F(LinkStartup, AnAddressThatDoesNotResolveGivesTheGetaddrinfoLine) {
  // The setting is well formed, so it fails later, when the name is looked up. Names under
  // .invalid are reserved and do not resolve.
  burnwise::test::SetEnvironment("BURNWISE_LISTEN", "no-such-host.invalid:40000");
  EXPECT_FALSE(link_.Start());
  EXPECT_EQ(Logged("Burnwise Error: getaddrinfo returned: ").size(), 1u);
  EXPECT_EQ(link_.worker, nullptr);
}

}  // namespace
}  // namespace burnwise::test
