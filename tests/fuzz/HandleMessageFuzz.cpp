// Feeds mutated messages through HandleMessage and answers every request,
// checking what must hold whatever a client sends: nothing crashes or
// overruns (the address sanitizer build watches), a request names a known
// document, and every answer is one framed message. A GoogleTest driver
// with a fixed seed; the libFuzzer harnesses beside it go further.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "protocol/HandleMessage.h"
#include "protocol/MessageCode.h"
#include "testkit/LinkTestSupport.h"

namespace {

struct Harness {
  Harness() : core(nullptr) { burnwise::test::AddEarth(world); }

  // False when an invariant broke; why says which.
  bool Run(const std::uint8_t* data, std::size_t size, std::string& why) {
    // The worker hands over at most a full receive buffer ending in 0x03.
    std::vector<char> message(data, data + std::min<std::size_t>(size, 15999));
    message.push_back('\x03');
    const bool wanted = HandleMessage(link, message.data(), static_cast<int>(message.size()));
    if (!wanted) return true;
    const std::int32_t kind = link.requestKind.load();
    if (kind < CelestialBodies || kind > TargetList) {
      why = "request of unknown kind " + std::to_string(kind);
      return false;
    }
    link.state.store(RequestPending);
    core.ServePendingRequest(world.Mjd());
    if (link.state.load() != AnswerReady) {
      why = "request left unanswered";
      return false;
    }
    link.state.store(Ready);
    const std::size_t n = static_cast<std::size_t>(link.answerLength);
    if (n < 3 || n > link.answer.size()) {
      why = "answer length " + std::to_string(n) + " outside the buffer";
      return false;
    }
    if (std::memchr(link.answer.data(), '\x03', n) != link.answer.data() + n - 1) {
      why = "answer is not one framed message";
      return false;
    }
    return true;
  }

  simhost::TestWorld world;
  BurnwiseCore core;
  LinkServer& link = burnwise::test::AttachLink(core);
};

const char* const kSeeds[] = {
    "04",
    "06",
    "1",
    ("03<ArrayOfManeuverData><ManeuverData><mjdStart>55000.5</mjdStart><mjdEnd>55000.6</mjdEnd>"
     "<refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>1</y><z>0</z></thrustDir>"
     "<deltaV>10</deltaV></ManeuverData></ArrayOfManeuverData>"),
    ("05<?xml version=\"1.0\"?><ArrayOfString xmlns:x=\"u\"><string>a&amp;b</string>"
     "<string>&#x3C;c&#62;</string><string/></ArrayOfString>"),
    "05<!DOCTYPE a [<!ENTITY x \"y\">]><!-- c --><a><![CDATA[z]]><s>t</s></a>",
};

// Bytes that steer the parser into its less common paths.
const char kAlphabet[] = "<>/&;#x\"'=![]-?\x03\x01 \t\n0123456789abcdefXYZ.e+";

std::string Mutate(std::string text, std::mt19937& rng) {
  std::uniform_int_distribution<int> op(0, 4);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (op(rng)) {
      case 0:  // insert
        text.insert(at, 1, kAlphabet[pick(rng)]);
        break;
      case 1:  // delete
        if (at < text.size()) text.erase(at, 1 + rng() % 4);
        break;
      case 2:  // replace
        if (at < text.size()) text[at] = kAlphabet[pick(rng)];
        break;
      case 3:  // cut
        text.resize(at);
        break;
      default:  // repeat a slice, which nests and lengthens documents
        if (at < text.size()) {
          const std::string slice = text.substr(at, 1 + rng() % 40);
          for (int r = static_cast<int>(rng() % 300); r > 0; --r) text.insert(at, slice);
        }
    }
  }
  return text;
}

TEST(HandleMessageFuzz, MutatedMessagesKeepTheLinkSound) {
  Harness harness;
  std::mt19937 rng(20101114);
  for (int i = 0; i < 20000; ++i) {
    if (i % 1000 == 0) harness.world.ClearRecords();  // every message is logged
    const std::string input = Mutate(kSeeds[i % std::size(kSeeds)], rng);
    std::string why;
    ASSERT_TRUE(harness.Run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), why))
        << why << "\ninput: " << input.substr(0, 200);
  }
}

}  // namespace
