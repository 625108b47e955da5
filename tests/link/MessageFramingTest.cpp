// Framing at 0x03 without a socket: a byte stream cut into receives of any
// size gives the same messages, in order, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "link/MessageFraming.h"

namespace {

// Feeds the stream in receives of the given sizes (the last one repeated);
// the messages handled, without terminators, and whether the buffer filled.
struct Fed {
  std::vector<std::string> messages;
  bool full = false;
};

// Plays the receiving side: asks for the room, copies at most that many bytes in, reports them,
// and collects what the handler is given. It stops early once there is no room.
Fed Feed(const std::string& stream, const std::vector<int>& sizes) {
  MessageFraming framing;
  Fed fed;
  std::size_t at = 0;
  for (std::size_t k = 0; at < stream.size(); ++k) {
    // Without this check a full buffer would make every further receive 0 bytes long, and the loop
    // would not end.
    if (framing.RoomSize() == 0) {
      fed.full = true;
      break;
    }
    const int want = sizes[std::min(k, sizes.size() - 1)];
    const int n = std::min({want, framing.RoomSize(), static_cast<int>(stream.size() - at)});
    std::copy_n(stream.data() + at, n, framing.Room());
    at += static_cast<std::size_t>(n);
    framing.Received(n, [&](char* message, int length) {
      // The length that the handler gets includes the terminator, so the text is one byte shorter.
      EXPECT_EQ(message[length - 1], MessageFraming::kTerminator);
      fed.messages.emplace_back(message, static_cast<std::size_t>(length - 1));
      return true;
    });
  }
  // The last receive may have filled the buffer after the check in the loop.
  fed.full = fed.full || framing.RoomSize() == 0;
  return fed;
}

TEST(MessageFraming, CutsAStreamIntoItsMessagesHoweverItArrives) {
  // Two terminators in a row give an empty message, and the "0" at the end stays unfinished and is
  // not handed over.
  const std::string stream = std::string("05<a>x</a>\x03") + "06\x03" + "\x03" + "04\x03" + "0";
  const std::vector<std::string> expected = {"05<a>x</a>", "06", "", "04"};
  const std::vector<std::vector<int>> cuts = {{1}, {2}, {3}, {7, 1}, {100}, {12, 3, 1}};
  for (const auto& sizes : cuts) {
    const Fed fed = Feed(stream, sizes);
    EXPECT_EQ(fed.messages, expected) << "first receive " << sizes[0];
    EXPECT_FALSE(fed.full);
  }
  // A fixed seed makes a failure repeatable. Forty sizes of 1 to 8 bytes are more than the 19
  // bytes of the stream need.
  std::mt19937 random(7);
  for (int k = 0; k < 1000; ++k) {
    std::vector<int> sizes(40);
    for (int& n : sizes) n = 1 + static_cast<int>(random() % 8);
    ASSERT_EQ(Feed(stream, sizes).messages, expected);
  }
}

TEST(MessageFraming, AFullBufferEndingInTheTerminatorStillFitsAndOneWithoutDoesNot) {
  const std::string fits = std::string(MessageFraming::kBufferSize - 1, 'a') + "\x03";
  // The first receive fills the buffer completely; handling its message must empty it again, or
  // "06" would find no room.
  const Fed one = Feed(fits + "06\x03", {MessageFraming::kBufferSize});
  ASSERT_EQ(one.messages.size(), 2u);
  EXPECT_EQ(one.messages[0].size(), static_cast<std::size_t>(MessageFraming::kBufferSize - 1));
  EXPECT_FALSE(one.full);
  // The flood is given up when the buffer is full, so the "06" behind it is not even received.
  const Fed flood = Feed(std::string(MessageFraming::kBufferSize, 'a') + "06\x03", {5000});
  EXPECT_TRUE(flood.messages.empty());
  EXPECT_TRUE(flood.full);
}

TEST(MessageFraming, AHandlerThatStopsEndsTheReceiveAndKeepsNothing) {
  MessageFraming framing;
  const std::string bytes =
      "01\x03"
      "02\x03"
      "03";
  std::copy(bytes.begin(), bytes.end(), framing.Room());
  int calls = 0;
  EXPECT_FALSE(framing.Received(static_cast<int>(bytes.size()), [&](char*, int) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
  // The whole room is free again: the unhandled "02" and the unfinished "03" are both gone.
  EXPECT_EQ(framing.RoomSize(), MessageFraming::kBufferSize);
}

}  // namespace
