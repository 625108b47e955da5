// A world with two bodies, the module object and a link record, and the
// worker's and the post-step's view of one message, without sockets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "protocol/HandleMessage.h"
#include "testkit/LinkTestSupport.h"
#include "testkit/SmallStack.h"

namespace burnwise::test {

class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture() : core_(nullptr) {
    simhost::BodySpec sun;
    sun.name = "Sun";
    sun.mass = 1.989e30;
    sun.radius = 6.96e8;
    sunHandle_ = world_.AddBody(sun);
    earthHandle_ = AddEarth(world_, "Sun");
    world_.ClearRecords();
  }

  // HandleMessage on the message and its terminator, as the worker calls
  // it, on a small stack: a parse that recurses too deep crashes here.
  bool Handle(const std::string& message) {
    std::vector<char> bytes(message.begin(), message.end());
    bytes.push_back('\x03');
    bool wanted = false;
    EXPECT_TRUE(RunOnSmallStack(
        [&] { wanted = HandleMessage(link_, bytes.data(), static_cast<int>(bytes.size())); }));
    return wanted;
  }

  // A request handled and served as the worker and the next post-step do;
  // the whole answer, code and terminator included.
  std::string Ask(const std::string& message) {
    if (!Handle(message)) {
      ADD_FAILURE() << "no answer wanted for " << message;
      return "";
    }
    link_.state.store(RequestPending);
    core_.ServePendingRequest(world_.Mjd());
    if (link_.state.load() != AnswerReady) {
      ADD_FAILURE() << "no answer built for " << message;
      return "";
    }
    link_.state.store(Ready);
    return std::string(link_.answer.data(), static_cast<std::size_t>(link_.answerLength));
  }

  // Log lines that contain text.
  std::vector<std::string> Logged(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : world_.LogLines()) {
      if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  // Log lines that are exactly line: a short message such as "06" is logged
  // as it came, and its text may stand inside other lines (a port number).
  std::size_t LoggedExactly(const std::string& line) const {
    std::size_t n = 0;
    for (const std::string& l : world_.LogLines()) n += l == line ? 1 : 0;
    return n;
  }

  simhost::TestWorld world_;
  OBJHANDLE sunHandle_ = nullptr;
  OBJHANDLE earthHandle_ = nullptr;
  BurnwiseCore core_;
  LinkServer& link_ = AttachLink(core_);
};

}  // namespace burnwise::test
