// The link against the simhost executable with module Burnwise, over
// loopback, and burnwise-client against it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "testkit/LinkClient.h"
#include "testkit/LoopbackPorts.h"
#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> ListenOn(int port) {
  return {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}};
}

// simhost stepping in real time with the module and its own link port.
class LinkE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreeTcpPort();
    ASSERT_NE(port_, 0);
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--modules", "Burnwise"},
                                        ListenOn(port_));
  }
  void TearDown() override { EXPECT_EQ(sim_->Stop(), 0); }

  int port_ = 0;
  std::unique_ptr<SimProcess> sim_;
};

std::string Maneuver(const std::string& body, const std::string& start) {
  return "<ManeuverData><mjdStart>" + start + "</mjdStart><mjdEnd>60000.5</mjdEnd><refBodyName>" +
         body +
         "</refBodyName><thrustDir><x>0</x><y>1</y><z>0</z></thrustDir><deltaV>5</deltaV>"
         "</ManeuverData>";
}

TEST_F(LinkE2E, GreetsAndFramesMessagesHoweverTheyArrive) {
  LinkClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port_, 20s)) << client.LastError();
  EXPECT_EQ(client.ReadExact(16, 10s), std::string(kGreeting));

  // In pieces, two in one receive, and one followed by part of the next.
  ASSERT_TRUE(client.SendBytes("05<ArrayOfString><string>x</str"));
  ASSERT_TRUE(
      client.SendBytes("ing></ArrayOfString>\x03"
                       "0"));
  ASSERT_TRUE(
      client.SendBytes("6\x03"
                       "04\x03"
                       "0"));
  EXPECT_EQ(client.ReadMessage(10s),
            "06<ArrayOfString>\n\t<string>x</string>\n</ArrayOfString>\n\n");
  EXPECT_EQ(client.ReadMessage(10s), "04<ArrayOfManeuverData/>\n\n");
  ASSERT_TRUE(client.SendBytes("1\x03"));
  const auto bodies = client.ReadMessage(10s);
  ASSERT_TRUE(bodies) << client.LastError();
  EXPECT_EQ(bodies->rfind("01<CelBodyData>\n\t<id>0</id>\n", 0), 0u) << bodies->substr(0, 80);
  EXPECT_EQ(sim_->WaitForLog("^05<ArrayOfString><string>x</string></ArrayOfString>$").has_value(),
            true);
}

TEST_F(LinkE2E, CodesWithoutAnAnswerAreLoggedAndSkipped) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_, 20s)) << client.LastError();
  EXPECT_EQ(client.Request("1").value_or("").substr(0, 2), "01");
  for (const char* code : {"07", "00", "xx"}) ASSERT_TRUE(client.Send(code));
  EXPECT_EQ(client.Request("06"), "06<ArrayOfString/>\n\n");
  for (const char* code : {"^07$", "^00$", "^xx$"}) EXPECT_TRUE(sim_->WaitForLog(code)) << code;
}

TEST_F(LinkE2E, APlanAndTargetsComeBackAsUploaded) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_, 20s)) << client.LastError();
  ASSERT_TRUE(client.Send(
      "03<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfManeuverData "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">" +
      Maneuver("Earth", " 55000.5\n") + Maneuver(" Earth", "60000") + "</ArrayOfManeuverData>"));
  const auto plan = client.Request("04");
  ASSERT_TRUE(plan) << client.LastError();
  EXPECT_EQ(plan->rfind("04<ArrayOfManeuverData>\n\t<ManeuverData>\n"
                        "\t\t<mjdStart>5.5000500000000000e+004</mjdStart>\n"
                        "\t\t<mjdEnd>6.0000500000000000e+004</mjdEnd>\n"
                        "\t\t<refBodyName>Earth</refBodyName>\n"
                        "\t\t<thrustDir>\n\t\t\t<x>0.0000000000000000e+000</x>\n",
                        0),
            0u)
      << *plan;
  // The blank before the second name matches no body.
  EXPECT_NE(plan->find("\t\t<mjdStart>6.0000000000000000e+004</mjdStart>\n"
                       "\t\t<mjdEnd>6.0000500000000000e+004</mjdEnd>\n"
                       "\t\t<refBodyName/>\n"),
            std::string::npos)
      << *plan;

  ASSERT_TRUE(client.Send("05<ArrayOfString><string>A&amp;B &lt;1&gt;</string></ArrayOfString>"));
  EXPECT_EQ(client.Request("06"),
            "06<ArrayOfString>\n\t<string>A&amp;B &lt;1&gt;</string>\n</ArrayOfString>\n\n");

  // Bad uploads change nothing, each with its line in the log.
  ASSERT_TRUE(client.Send("03<ArrayOfManeuverData><ManeuverData>"));
  ASSERT_TRUE(client.Send("03" + std::string("<ArrayOfManeuverData>") +
                          Maneuver(std::string(50, 'n'), "1") + "</ArrayOfManeuverData>"));
  ASSERT_TRUE(client.Send("05<ArrayOfString>"));
  EXPECT_EQ(client.Request("04"), plan);
  EXPECT_EQ(client.Request("06"),
            "06<ArrayOfString>\n\t<string>A&amp;B &lt;1&gt;</string>\n</ArrayOfString>\n\n");
  EXPECT_TRUE(sim_->WaitForLog("^Burnwise Error: plan upload ignored: unexpected end of data"));
  EXPECT_TRUE(sim_->WaitForLog("^Burnwise Error: plan upload ignored: maneuver 1: refBodyName"));
  EXPECT_TRUE(sim_->WaitForLog("^Burnwise Error: target list upload ignored: "));
}

TEST_F(LinkE2E, OneClientAtATimeAndAFloodedBufferDropsTheClient) {
  LinkClient first;
  ASSERT_TRUE(first.Open(port_, 20s)) << first.LastError();
  LinkClient second;
  ASSERT_TRUE(second.Connect("127.0.0.1", port_, 10s)) << second.LastError();
  EXPECT_EQ(second.ReadExact(1, 300ms), std::nullopt);  // queued, not greeted

  ASSERT_TRUE(first.SendBytes(std::string(16000, '0')));
  EXPECT_TRUE(first.WaitClosed(10s));
  EXPECT_TRUE(second.ReadGreeting(10s)) << second.LastError();
  EXPECT_EQ(second.Request("04"), "04<ArrayOfManeuverData/>\n\n");
}

// A plan that fills a whole upload: its "04" answer is some 20 kB.
std::string FullPlan() {
  std::string plan = "03<ArrayOfManeuverData>";
  for (int i = 0; i < 58; ++i) plan += Maneuver("Earth", std::to_string(55000 + i));
  return plan + "</ArrayOfManeuverData>";
}

// A client that leaves, however it leaves, is no reason to stop serving
// the next one.
TEST_F(LinkE2E, ClientsThatMisbehaveDoNotStopTheNextFromBeingServed) {
  // A thousand that connect and drop, half of them before the greeting.
  for (int i = 0; i < 1000; ++i) {
    LinkClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port_, 10s)) << i << ": " << client.LastError();
    if (i % 2 == 1) {
      ASSERT_TRUE(client.ReadGreeting(10s)) << i << ": " << client.LastError();
    }
  }
  // Ten megabytes without a terminator: dropped at the buffer's end.
  {
    LinkClient flood;
    ASSERT_TRUE(flood.Open(port_, 10s)) << flood.LastError();
    EXPECT_FALSE(flood.SendBytes(std::string(10 << 20, 'a'), 20s));
  }
  // A message that is the terminator alone: logged, and no answer.
  LinkClient client;
  ASSERT_TRUE(client.Open(port_, 10s)) << client.LastError();
  ASSERT_TRUE(client.SendBytes("\x03"));
  EXPECT_EQ(client.Request("06"), "06<ArrayOfString/>\n\n");
  client.Close();

  LinkClient next;
  ASSERT_TRUE(next.Open(port_, 10s)) << next.LastError();
  EXPECT_EQ(next.Request("04"), "04<ArrayOfManeuverData/>\n\n");
  EXPECT_TRUE(sim_->WaitForLog("^$"));  // the lone terminator's message
}

// The message that once ended the simulator: an unknown "<!" node whose
// quote hid 5,320 open elements from the depth check.
TEST_F(LinkE2E, AnUploadNestedTooDeepIsRefusedAndTheLinkGoesOn) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_, 20s)) << client.LastError();
  std::string deep = "03<!x \">";
  for (int i = 0; i < 5320; ++i) deep += "<a>";
  ASSERT_TRUE(client.Send(deep));
  EXPECT_EQ(client.Request("04"), "04<ArrayOfManeuverData/>\n\n");
  EXPECT_TRUE(sim_->WaitForLog(
      "^Burnwise Error: plan upload ignored: elements nested deeper than 256 levels at byte 774$"));
}

// A client that shuts down its sending side (as "nc -N" does at the end of
// its input) still reads: it gets the answers to what it sent, in order,
// and then the link closes.
TEST_F(LinkE2E, AHalfClosedClientGetsItsAnswersThenTheLinkCloses) {
  LinkClient client;
  ASSERT_TRUE(client.Open(port_, 20s)) << client.LastError();
  ASSERT_TRUE(
      client.SendBytes("05<ArrayOfString><string>half</string></ArrayOfString>\x03"
                       "04\x03"
                       "06\x03"));
  ASSERT_TRUE(client.ShutdownSending()) << client.LastError();
  EXPECT_EQ(client.ReadMessage(20s), "04<ArrayOfManeuverData/>\n\n") << client.LastError();
  EXPECT_EQ(client.ReadMessage(20s),
            "06<ArrayOfString>\n\t<string>half</string>\n</ArrayOfString>\n\n")
      << client.LastError();
  EXPECT_TRUE(client.WaitClosed(20s)) << client.LastError();
}

// A flood of messages from one client is logged as a few hundred lines a
// second and a count of the rest; every message is one or the other.
TEST_F(LinkE2E, AFloodIsCountedNotLoggedLineByLine) {
  constexpr int kMessages = 20000;
  {
    LinkClient flood;
    ASSERT_TRUE(flood.Open(port_, 20s)) << flood.LastError();
    std::string bytes;
    for (int i = 0; i < kMessages; ++i) bytes += "07\x03";
    ASSERT_TRUE(flood.SendBytes(bytes)) << flood.LastError();
  }
  // The next client is served once the flood's client has gone, and its
  // count has been written.
  LinkClient next;
  ASSERT_TRUE(next.Open(port_, 20s)) << next.LastError();
  ASSERT_EQ(next.Request("06"), "06<ArrayOfString/>\n\n") << next.LastError();
  ASSERT_TRUE(sim_->WaitForLog("^06$"));
  long logged = 0, counted = 0;
  const std::string note = " more messages of the client within a second, not logged";
  for (const std::string& line : sim_->LogLines()) {
    if (line == "07") ++logged;
    if (line.rfind("Burnwise: ", 0) == 0 && line.find(note) != std::string::npos) {
      counted += std::stol(line.substr(10));
    }
  }
  EXPECT_GE(logged, 300);
  EXPECT_EQ(logged + counted, kMessages);
}

// One frame per answer into a closed socket would hold the link for
// minutes; the next client is served at once instead.
TEST_F(LinkE2E, RequestsOfAClientThatLeftAreDropped) {
  {
    LinkClient gone;
    ASSERT_TRUE(gone.Open(port_, 20s)) << gone.LastError();
    std::string requests;
    for (int i = 0; i < 5000; ++i) requests += "02\x03";
    ASSERT_TRUE(
        gone.SendBytes(requests + "05<ArrayOfString><string>last</string></ArrayOfString>\x03"));
  }
  LinkClient next;
  ASSERT_TRUE(next.Open(port_, 20s)) << next.LastError();
  // The upload behind the dropped requests still counts.
  EXPECT_EQ(next.Request("06"), "06<ArrayOfString>\n\t<string>last</string>\n</ArrayOfString>\n\n");
}

// A raw loopback connection with a small receive buffer that never reads.
class SilentClient {
 public:
  explicit SilentClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~SilentClient() { CloseSocket(fd_); }
  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), static_cast<int>(bytes.size()), kSendNoSignal) ==
           static_cast<int>(bytes.size());
  }

 private:
  SocketHandle fd_;
  bool connected_ = false;
};

TEST(LinkE2ESlowClient, AClientThatReadsNoAnswersIsDroppedAfterTenSeconds) {
  const int port = FreeTcpPort();
  ASSERT_NE(port, 0);
  // A thousand frames a second, so that the answers fill the buffers soon.
  SimProcess sim({"--dt", "0.001", "--modules", "Burnwise"}, ListenOn(port));
  {
    LinkClient uploader;
    ASSERT_TRUE(uploader.Open(port, 20s)) << uploader.LastError();
    ASSERT_TRUE(uploader.Send(FullPlan()));
    ASSERT_EQ(uploader.Request("04").value_or("").substr(0, 2), "04");
  }
  SilentClient silent(port);
  ASSERT_TRUE(silent.Connected());
  std::string requests;
  for (int i = 0; i < 3000; ++i) requests += "04\x03";
  ASSERT_TRUE(silent.Send(requests));
  LinkClient next;
  ASSERT_TRUE(next.Connect("127.0.0.1", port, 10s)) << next.LastError();

  const auto dropped = sim.WaitForLog("^Burnwise Error: client dropped", 60s);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(*dropped, "Burnwise Error: client dropped: it took no answer for 10 s");
  EXPECT_TRUE(next.ReadGreeting(10s)) << next.LastError();
  EXPECT_EQ(next.Request("06"), "06<ArrayOfString/>\n\n");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(LinkE2EStartup, SaysWhereTheLinkListensAlsoForPortZero) {
  SimProcess sim({"--modules", "Burnwise"}, {{"BURNWISE_LISTEN", "127.0.0.1:0"}});
  const auto line = sim.WaitForLog("^Burnwise: link listening on 127\\.0\\.0\\.1:[0-9]+$");
  ASSERT_TRUE(line);
  const int port = std::stoi(line->substr(line->rfind(':') + 1));
  ASSERT_NE(port, 0);
  LinkClient client;
  ASSERT_TRUE(client.Open(port, 20s)) << client.LastError();
  EXPECT_EQ(client.Request("06"), "06<ArrayOfString/>\n\n");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(LinkE2EStartup, AnUnreadableListenSettingLeavesTheLinkDown) {
  SimProcess sim({"--fast", "--modules", "Burnwise"}, {{"BURNWISE_LISTEN", "localhost:port"}});
  EXPECT_TRUE(sim.WaitForLog(
      "^Burnwise Error: BURNWISE_LISTEN=localhost:port is not ADDRESS\\[:PORT\\] or PORT; the "
      "link does not listen$"));
  ASSERT_TRUE(sim.Send("step 5"));
  EXPECT_TRUE(sim.WaitForOutput("^step 5: "));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(LinkE2EStartup, APortTakenByAnotherProgramLeavesTheSimulationRunning) {
  const TakenPort other;
  ASSERT_NE(other.Port(), 0);
  SimProcess sim({"--fast", "--modules", "Burnwise"}, ListenOn(other.Port()));
  EXPECT_TRUE(sim.WaitForLog("^Burnwise Error: bind failed with error: 10048$"));
  ASSERT_TRUE(sim.Send("step 5"));
  EXPECT_TRUE(sim.WaitForOutput("^step 5: "));
  EXPECT_EQ(sim.Stop(), 0);
}

// burnwise-client is a Linux program; the Windows build runs the tests above
// against winhost.exe.
#if !defined(_WIN32)

// Runs burnwise-client; its exit code and what it wrote.
ProgramRun RunClient(const std::string& args) {
  return RunCommand((BinDir() / "burnwise-client").string() + " " + args);
}

TEST_F(LinkE2E, TheClientPrintsAnswersAndTellsFailuresByItsExitCode) {
  const std::string at = "--port " + std::to_string(port_) + " --timeout 20 --wait 20 ";
  ASSERT_EQ(RunClient(at + "greeting").out, "Burnwise v01.00\n");

  TempDir dir;
  const auto planFile = dir.Path() / "plan.xml";
  std::ofstream(planFile) << "<ArrayOfManeuverData>" << Maneuver("Moon", "60000")
                          << "</ArrayOfManeuverData>";
  const ProgramRun put = RunClient(at + "plan put " + planFile.string());
  EXPECT_EQ(put.code, 0);
  EXPECT_NE(put.out.find("\t\t<refBodyName>Moon</refBodyName>\n"), std::string::npos) << put.out;
  EXPECT_EQ(RunClient(at + "plan get").out, put.out);

  const ProgramRun targets = RunClient(at + "targets put 'a&b' ' c '");
  EXPECT_EQ(targets.code, 0);
  EXPECT_EQ(targets.out,
            "<ArrayOfString>\n\t<string>a&amp;b</string>\n\t<string> c </string>\n"
            "</ArrayOfString>\n\n");
  EXPECT_EQ(RunClient(at + "raw 06").out, "06" + targets.out);
  EXPECT_EQ(RunClient(at + "raw 07").out, "");

  const ProgramRun tree = RunClient(at + "bodies --tree");
  EXPECT_EQ(tree.code, 0);
  EXPECT_NE(tree.out.find("\n  Earth  a="), std::string::npos) << tree.out;
  EXPECT_NE(tree.out.find("\n    Moon  a="), std::string::npos) << tree.out;
  const ProgramRun vessel = RunClient(at + "vessel");
  EXPECT_EQ(vessel.code, 0);
  EXPECT_EQ(vessel.out.rfind("<VesselData>\n", 0), 0u) << vessel.out;

  const struct {
    std::string args;
    int code;
  } failures[] = {
      {"--port " + std::to_string(FreeTcpPort()) + " --timeout 0.2 vessel", 1},
      {at + "plan put " + (dir.Path() / "missing.xml").string(), 2},
      {at + "plan", 2},
      {at + "frobnicate", 2},
      {"--port 0 vessel", 2},
      {"", 2},
  };
  for (const auto& f : failures) EXPECT_EQ(RunClient(f.args).code, f.code) << f.args;
}

#endif

}  // namespace
}  // namespace burnwise::test
