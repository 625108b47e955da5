// The link worker's receive path with a client that sends anything: the
// input's bytes go over loopback to a running link, cut into receives of
// the sizes the input chooses, while a second thread plays the simulation
// thread (pre-steps flying the plan, post-steps serving requests). After
// every input the link has let the client go, every answer is one framed
// document of a requested kind, and the plan and the targets are either
// what they were or exactly what one whole upload of the input said.
//
// Input: byte 0 chooses the receive sizes (low four bits: sizes up to
// 2^n bytes; high four bits: their sequence); the rest is the byte stream.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "testkit/LinkTestSupport.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/LinkAdapter.h"
#include "tests/fuzz/PlanEquality.h"

namespace burnwise::fuzz {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(10);  // for every wait on the link
constexpr int kMaxCuts = 64;                       // receives beyond these come in one piece
constexpr char kTerminator = 0x03;
constexpr char kGreeting[] = "Burnwise v01.00\x03";
constexpr std::size_t kGreetingSize = sizeof kGreeting - 1;

// A world with a body and a vessel, the module object with its link
// running, and the simulation thread.
struct Session {
  Session() : scratch(nullptr), core(nullptr) {
    test::AddEarth(world);
    simhost::VesselSpec ship;
    ship.name = "Ship";
    ship.emptyMass = 1000;
    ship.propellant = 100;
    ship.refBody = "Earth";
    ship.relPos = {6.671e6, 0, 0};
    ship.relVel = {0, 0, 7.73e3};
    world.AddVessel(ship);
    ListenOnAnyLoopbackPort();
    core.OnSimulationStart();
    link = RunningLink(core);
    port = link != nullptr ? ListeningPort(*link) : 0;
    simulation = std::thread([this] {
      while (!stop.load()) {
        const double mjd = world.Mjd();
        core.OnPreStep(0, 0.02, mjd);
        core.ServePendingRequest(mjd);
        std::this_thread::yield();
      }
    });
  }
  ~Session() {
    stop = true;
    simulation.join();
    core.OnSimulationEnd();
  }

  // The plan and targets every input starts from.
  void Reset() {
    world.ClearRecords();
    const auto lock = core.store.Lock();
    ManeuverData m{55000.5, 55000.6, world.Body("Earth"), {0, 1, 0}, 10};
    core.store.ReplacePlan({m});
    core.store.ClearTargets();
    core.store.AppendTarget("Baseline");
  }

  simhost::TestWorld world;
  BurnwiseCore scratch;  // reads candidate target lists
  BurnwiseCore core;
  LinkServer* link = nullptr;
  int port = 0;
  std::atomic<bool> stop{false};
  std::thread simulation;
};

// Receive sizes chosen by the input's first byte.
class Cuts {
 public:
  explicit Cuts(std::uint8_t pattern)
      : limit_(std::size_t(1) << (pattern & 0x0F)), state_(pattern >> 4) {}
  std::size_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return 1 + (state_ >> 8) % limit_;
  }

 private:
  std::size_t limit_;
  std::uint32_t state_;
};

// Waits for an interrupted connect to finish; 0 or its error.
int AwaitConnected(int fd, Clock::time_point end) {
  while (Clock::now() < end) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
  return ETIMEDOUT;
}

// A connection to the link, or -1 with why. Running out of local ports
// (this side's closed connections wait before their ports come free) is
// waited out within the bound; any other failure is the link's.
int Connect(int port, std::string& why) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const auto end = Clock::now() + kBound;
  while (true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
      why = std::strerror(errno);
      return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    int error = errno;
    // libFuzzer's timer signal may interrupt the call; the connection
    // goes on being made.
    if (error == EINTR && (error = AwaitConnected(fd, end)) == 0) return fd;
    ::close(fd);
    if (error != EADDRNOTAVAIL || Clock::now() >= end) {
      why = std::strerror(error);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Reads what has arrived without waiting; false once the link has closed.
bool Drain(int fd, std::string& received) {
  char buf[65536];
  while (true) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      received.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Waits until `received` holds at least `count` bytes, the link closes or
// the bound passes; true in the first case.
bool ReceiveAtLeast(int fd, std::size_t count, std::string& received) {
  const auto end = Clock::now() + kBound;
  while (received.size() < count && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 10);
    if (!Drain(fd, received)) break;
  }
  return received.size() >= count;
}

// Sends one receive's worth and waits until the worker has taken all of it
// (or has let the client go: false). Answers are read meanwhile, so that
// the worker never waits for the client to read.
bool Deliver(Session& s, int fd, const char* bytes, std::size_t size, std::string& received,
             bool& hung) {
  const auto end = Clock::now() + kBound;
  while (size > 0) {
    if (Clock::now() >= end) return !(hung = true);
    if (!Drain(fd, received)) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  while (true) {
    const auto unread = UnreadByWorker(*s.link);
    if (!unread) return false;
    if (*unread == 0) return true;
    if (Clock::now() >= end) return !(hung = true);
    if (!Drain(fd, received)) return false;
    std::this_thread::yield();
  }
}

// Reads until the link closes the connection; false at the bound.
bool DrainUntilClosed(int fd, std::string& received) {
  const auto end = Clock::now() + kBound;
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 10);
    if (!Drain(fd, received)) return true;
  }
  return false;
}

bool WorkerLetGo(Session& s) {
  const auto end = Clock::now() + kBound;
  while (UnreadByWorker(*s.link).has_value()) {
    if (Clock::now() >= end) return false;
    std::this_thread::yield();
  }
  return true;
}

// The plans and target lists that one whole message of the stream would
// store if the link took it for an upload.
struct Candidates {
  std::vector<std::list<ManeuverData>> plans;
  std::vector<std::list<std::string>> targets;
};

Candidates WholeUploads(Session& s, const std::string& stream) {
  Candidates c;
  std::size_t start = 0;
  for (std::size_t end; (end = stream.find(kTerminator, start)) != std::string::npos;
       start = end + 1) {
    std::string message = stream.substr(start, end - start);
    if (message.size() < kPayloadOffset) continue;
    std::string text = message;
    std::list<ManeuverData> plan;
    std::string error;
    if (ReadsAsPlan(text.data() + kPayloadOffset, plan, error)) c.plans.push_back(plan);
    text = message;
    if (ReadsAsTargets(s.scratch, text.data() + kPayloadOffset, error)) {
      const auto lock = s.scratch.store.Lock();
      c.targets.push_back(s.scratch.store.targets);
    }
  }
  return c;
}

// Every answer after the greeting is one framed document of a requested kind.
void CheckAnswers(const std::string& received) {
  FUZZ_CHECK(received.compare(0, kGreetingSize, kGreeting) == 0, "no greeting");
  std::size_t start = kGreetingSize;
  for (std::size_t end; (end = received.find(kTerminator, start)) != std::string::npos;
       start = end + 1) {
    const std::string code = received.substr(start, 2);
    FUZZ_CHECK(code == "01" || code == "02" || code == "04" || code == "06",
               "an answer with the code '" + code + "'");
  }
  FUZZ_CHECK(start == received.size(), "an answer without its terminator");
}

template <typename T>
bool OneOf(const T& value, const T& before, const std::vector<T>& candidates) {
  if (Same(value, before)) return true;
  for (const T& c : candidates) {
    if (Same(value, c)) return true;
  }
  return false;
}

}  // namespace

void RunOne(const std::uint8_t* data, std::size_t size) {
  static Session s;
  FUZZ_CHECK(s.link != nullptr && s.port != 0, "the link does not listen");
  s.Reset();
  std::list<ManeuverData> planBefore;
  std::list<std::string> targetsBefore;
  {
    const auto lock = s.core.store.Lock();
    planBefore = s.core.store.plan;
    targetsBefore = s.core.store.targets;
  }
  Cuts cuts(size > 0 ? data[0] : 0);
  const std::string stream =
      size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

  std::string why;
  const int fd = Connect(s.port, why);
  FUZZ_CHECK(fd >= 0, "cannot connect to the link: " + why);
  std::string received;
  bool hung = !ReceiveAtLeast(fd, kGreetingSize, received);
  for (std::size_t at = 0, cut = 0; !hung && at < stream.size(); ++cut) {
    const std::size_t piece =
        cut < kMaxCuts ? std::min(cuts.Next(), stream.size() - at) : stream.size() - at;
    if (!Deliver(s, fd, stream.data() + at, piece, received, hung)) break;
    at += piece;
  }
  ::shutdown(fd, SHUT_WR);
  const bool closed = !hung && DrainUntilClosed(fd, received);
  ::close(fd);
  FUZZ_CHECK(!hung, "the worker stopped taking bytes");
  FUZZ_CHECK(closed, "the link kept the connection of a client that had finished");
  FUZZ_CHECK(WorkerLetGo(s), "the worker did not let the client go");
  CheckAnswers(received);

  std::list<ManeuverData> planAfter;
  std::list<std::string> targetsAfter;
  {
    const auto lock = s.core.store.Lock();
    planAfter = s.core.store.plan;
    targetsAfter = s.core.store.targets;
  }
  const Candidates uploads = WholeUploads(s, stream);
  FUZZ_CHECK(OneOf(planAfter, planBefore, uploads.plans),
             "the plan is neither the old one nor one whole upload");
  FUZZ_CHECK(OneOf(targetsAfter, targetsBefore, uploads.targets),
             "the targets are neither the old ones nor one whole upload");
}

}  // namespace burnwise::fuzz
