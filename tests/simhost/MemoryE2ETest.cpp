// A long session must not grow the host: the simhost executable with module
// Burnwise, driven over loopback with many requests and many full-size
// uploads (each of them logged), keeps its resident memory flat once it has
// warmed up. Counts are fixed; every read waits with a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testkit/LinkClient.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

using namespace std::chrono_literals;

// Resident memory of a process in KiB (VmRSS), or nullopt.
std::optional<long> ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

// The growth allowed after warm-up. While the host kept every log line in
// memory, the first run grew by 7.8 MB after its first tenth and the second
// by 282 MB; bounded, neither grows at all.
constexpr long kAllowedGrowthKiB = 2 * 1024;
// Samples are taken this many times per run; the first tenth is warm-up.
constexpr int kSamples = 10;
constexpr auto kAnswerTimeout = 20s;

std::string Maneuver(int i) {
  const std::string n = std::to_string(55000 + i);
  return "<ManeuverData><mjdStart>" + n + ".25</mjdStart><mjdEnd>" + n +
         ".5</mjdEnd><refBodyName>Earth</refBodyName><thrustDir><x>0.6</x><y>0.8</y><z>0</z>"
         "</thrustDir><deltaV>12.5</deltaV></ManeuverData>";
}

// A plan upload as large as one message may be: its payload fills the
// receive buffer but for the code digits and the terminator. count is set
// to the number of maneuvers in it.
std::string FullSizePlan(int& count) {
  constexpr std::size_t kPayloadRoom = 16000 - 3;
  const std::string open = "<ArrayOfManeuverData>", close = "</ArrayOfManeuverData>";
  std::string body;
  for (count = 0;; ++count) {
    const std::string next = Maneuver(count);
    if (open.size() + body.size() + next.size() + close.size() > kPayloadRoom) break;
    body += next;
  }
  std::string payload = open + body + close;
  // Blanks between elements make up the rest: the message is exactly full.
  payload.insert(open.size(), kPayloadRoom - payload.size(), ' ');
  return "03" + payload;
}

class MemoryE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreeTcpPort();
    ASSERT_NE(port_, 0);
    // A short frame: each request waits for the next post-step.
    sim_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--modules", "Burnwise", "--dt", "0.0002"},
        std::map<std::string, std::string>{
            {"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port_)}});
    ASSERT_TRUE(client_.Open(port_, 20s)) << client_.LastError();
  }
  void TearDown() override { EXPECT_EQ(sim_->Stop(), 0); }

  // Runs `rounds` rounds, sampling the resident memory kSamples times;
  // fails when memory after warm-up exceeds the warm-up figure by more than
  // the allowance. round(i) returns false on a broken exchange.
  void ExpectFlat(int rounds, const std::function<bool(int)>& round) {
    std::vector<long> samples;
    for (int i = 0; i < rounds; ++i) {
      ASSERT_TRUE(round(i)) << "round " << i << ": " << client_.LastError();
      if ((i + 1) % (rounds / kSamples) == 0) {
        const auto rss = ResidentKiB(sim_->Pid());
        ASSERT_TRUE(rss.has_value());
        samples.push_back(*rss);
      }
    }
    ASSERT_EQ(samples.size(), std::size_t(kSamples));
    const long warm = samples.front();
    std::string figures;
    for (long s : samples) figures += " " + std::to_string(s);
    RecordProperty("resident_kib", figures);
    std::printf("resident memory, KiB, after each tenth:%s\n", figures.c_str());
    for (long s : samples)
      EXPECT_LE(s - warm, kAllowedGrowthKiB) << "KiB after each tenth:" << figures;
  }

  int port_ = 0;
  std::unique_ptr<SimProcess> sim_;
  LinkClient client_;
};

// 100,000 messages of every kind, sent in batches of 60 that the link reads
// together; the four kinds of request are answered in order.
TEST_F(MemoryE2E, ManyMixedRequestsKeepTheHostFlat) {
  const std::string smallPlan = "03<ArrayOfManeuverData>" + Maneuver(0) + "</ArrayOfManeuverData>";
  const std::string targets =
      "05<ArrayOfString><string>ISS</string><string>Moon</string></ArrayOfString>";
  const std::vector<std::string> kinds{"01", "02", "04", "06", smallPlan, targets};
  constexpr int kBatch = 60, kMessages = 100000;
  std::string batch;
  for (int i = 0; i < kBatch; ++i) batch += kinds[i % kinds.size()] + '\x03';
  ExpectFlat(kMessages / kBatch + 1, [&](int) {
    if (!client_.SendBytes(batch)) return false;
    for (int i = 0; i < kBatch; ++i) {
      const std::string& sent = kinds[i % kinds.size()];
      if (sent[1] == '3' || sent[1] == '5') continue;  // uploads get no answer
      const auto answer = client_.ReadMessage(kAnswerTimeout);
      if (!answer || answer->compare(0, 2, sent, 0, 2) != 0) return false;
    }
    return true;
  });
}

// 20,000 uploads of a full-size plan; a target request after every hundred
// shows that they have all been read.
TEST_F(MemoryE2E, ManyFullSizeUploadsKeepTheHostFlat) {
  int count = 0;
  const std::string plan = FullSizePlan(count);
  ASSERT_EQ(plan.size() + 1, 16000u);
  constexpr int kPerRound = 100, kUploads = 20000;
  ExpectFlat(kUploads / kPerRound, [&](int) {
    for (int i = 0; i < kPerRound; ++i) {
      if (!client_.Send(plan)) return false;
    }
    const auto answer = client_.Request("06", kAnswerTimeout);
    return answer && answer->rfind("06", 0) == 0;
  });
  const auto plans = client_.Request("04", kAnswerTimeout);
  ASSERT_TRUE(plans.has_value());
  std::size_t stored = 0;
  for (auto at = plans->find("<ManeuverData>"); at != std::string::npos;
       at = plans->find("<ManeuverData>", at + 1)) {
    ++stored;
  }
  EXPECT_EQ(stored, std::size_t(count));
}

}  // namespace
}  // namespace burnwise::test
