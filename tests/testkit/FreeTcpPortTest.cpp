// The ports tests give simhost (FreeTcpPort): test programs running at the
// same time never get the same one, and none is a port the system picks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "testkit/TestSockets.h"

namespace burnwise::test {
namespace {

constexpr int kPortsEach = 20;

std::vector<int> TakePorts() {
  std::vector<int> ports;
  for (int i = 0; i < kPortsEach; ++i) ports.push_back(FreeTcpPort());
  return ports;
}

TEST(FreeTcpPort, TwoTestProcessesNeverGetTheSamePort) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another test program: its ports go to the parent, and it stays (and
    // holds them) until the parent has taken its own.
    ::close(pipeEnds[0]);
    const std::vector<int> ports = TakePorts();
    [[maybe_unused]] const ssize_t sent =
        ::write(pipeEnds[1], ports.data(), sizeof(int) * ports.size());
    ::close(pipeEnds[1]);
    ::pause();  // until the parent ends it
    _exit(0);
  }
  ::close(pipeEnds[1]);
  std::vector<int> theirs(kPortsEach);
  size_t got = 0;
  while (got < sizeof(int) * theirs.size()) {
    const ssize_t n = ::read(pipeEnds[0], reinterpret_cast<char*>(theirs.data()) + got,
                             sizeof(int) * theirs.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(pipeEnds[0]);
  const std::vector<int> ours = TakePorts();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(got, sizeof(int) * theirs.size());

  std::vector<int> both = theirs;
  both.insert(both.end(), ours.begin(), ours.end());
  std::set<int> all;
  for (int port : both) {
    EXPECT_GE(port, kFirstTestPort);
    EXPECT_LT(port, kFirstTestPort + kTestPortCount);
    EXPECT_TRUE(all.insert(port).second) << "port " << port << " handed out twice";
  }
  for (int port : ours) EXPECT_TRUE(PortBindable(port)) << port;
}

}  // namespace
}  // namespace burnwise::test
