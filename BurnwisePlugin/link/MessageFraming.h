// Cutting what a client sends into messages at the byte 0x03, in the
// worker's receive buffer. No socket here: the worker receives into Room()
// and hands the count to Received; a test or a fuzz harness can do the same
// with any byte stream cut into any pieces.
//
//   MessageFraming framing;
//   while (framing.RoomSize() > 0) {          // 0: full without a terminator
//     const int n = recv(client, framing.Room(), framing.RoomSize(), 0);
//     if (n <= 0) break;
//     if (!framing.Received(n, [&](char* message, int length) { ...; return true; })) break;
//   }
#pragma once

#include <cstring>
#include <vector>

class MessageFraming {
 public:
  // Bytes the buffer holds: a message with its terminator must fit.
  static constexpr int kBufferSize = 16000;
  static constexpr char kTerminator = 0x03;

  MessageFraming() : buffer_(kBufferSize), held_(0) {}

  // Where the next received bytes go, and how many fit. No room left means
  // kBufferSize bytes without a terminator: the client is to be given up.
  char* Room() { return buffer_.data() + held_; }
  int RoomSize() const { return kBufferSize - held_; }

  // Takes the n bytes just written at Room() and calls
  // handle(char* message, int length) for every message they complete, in
  // order; length counts the message and its terminator, and handle may
  // change those bytes. What follows the last terminator is kept for the
  // next receive. Returns false, keeping nothing, as soon as handle does.
  template <typename Handle>
  bool Received(int n, Handle&& handle) {
    char* buffer = buffer_.data();
    int end = held_ + n;
    int scan = held_;
    while (const void* hit = std::memchr(buffer + scan, kTerminator, end - scan)) {
      const int length = static_cast<int>(static_cast<const char*>(hit) - buffer) + 1;
      if (!handle(buffer, length)) {
        held_ = 0;
        return false;
      }
      std::memmove(buffer, buffer + length, end - length);
      end -= length;
      scan = 0;
    }
    held_ = end;
    return true;
  }

  // Forgets the bytes held, as when a client is given up.
  void Clear() { held_ = 0; }

 private:
  std::vector<char> buffer_;
  int held_;
};
