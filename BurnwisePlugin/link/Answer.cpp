/*
 * Frames a document already standing in the answer buffer with its two-digit code and end byte,
 * then hands it over through the link's state.
 */
#include "link/Answer.h"

#include "link/LinkServer.h"

namespace {

constexpr char kTerminator = 0x03;

// The code of the command that asked for this kind of document.
int CommandCode(std::int32_t kind) {
  // Kinds and codes differ: ManeuverPlan is 3 but answers command 4.
  switch (kind) {
    case CelestialBodies:
      return 1;
    case RequestKind::Vessel:
      return 2;
    case ManeuverPlan:
      return 4;
    case TargetList:
      return 6;
    default:
      return 0;
  }
}

}  // namespace

void FinishAnswer(LinkServer& link, std::size_t n) {
  const int code = CommandCode(link.requestKind.load(std::memory_order_relaxed));
  link.requestKind.store(None, std::memory_order_relaxed);
  const std::size_t total = n + kAnswerCodeBytes + 1;
  if (link.answer.size() < total) link.answer.resize(total);
  link.answerLength = static_cast<std::int32_t>(total);
  link.answer[0] = static_cast<char>('0' + code / 10);
  link.answer[1] = static_cast<char>('0' + code % 10);
  link.answer[n + kAnswerCodeBytes] = kTerminator;
  // Release publishes the buffer and length written above; signalling afterwards lets a woken
  // worker find AnswerReady already set.
  link.state.store(AnswerReady, std::memory_order_release);
  link.answerReady.Signal();
}
