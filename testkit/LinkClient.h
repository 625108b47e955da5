// A test client for the link protocol over loopback.
//
//   burnwise::test::LinkClient client;
//   ASSERT_TRUE(client.Open(port)) << client.LastError();   // connect (retrying) + greeting
//   auto answer = client.Request("02");                       //
//   "02<VesselData>...</VesselData>\n\n" client.Send("03" + planXml); // uploads get no answer
//   client.SendBytes("0");                                    // unframed bytes
//   auto next = client.ReadMessage(5s);                       // up to 0x03, terminator dropped
//   client.WaitClosed(5s);                                    // true once the server dropped us
//
// Every read and connect is bounded by a time-out and returns std::nullopt
// or false when it passes; LastError() tells why in one line.
#pragma once

#include <chrono>
#include <string>

#include "testkit/LinkConnection.h"

namespace burnwise::test {

using burnwise::client::kGreeting;
using burnwise::client::kTerminator;

class LinkClient : public burnwise::client::LinkConnection {
 public:
  // Connects to 127.0.0.1:port, retrying while nothing listens yet, and
  // reads and checks the 16 greeting bytes.
  bool Open(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return Connect("127.0.0.1", port, timeout) && ReadGreeting(timeout);
  }
};

}  // namespace burnwise::test
