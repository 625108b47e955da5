/*
 * Frames the n bytes already written behind the code in place, then publishes the answer and
 * signals it.
 */
#include "protocol/Answer.h"

#include "link/LinkServer.h"
#include "protocol/MessageCode.h"

namespace {

constexpr char kTerminator = 0x03;

}  // namespace

void FinishAnswer(LinkServer& link, std::size_t n) {
  // The answer goes out under the code of the request it answers.
  const int code = link.requestKind.load(std::memory_order_relaxed);
  link.requestKind.store(None, std::memory_order_relaxed);
  const std::size_t total = n + kAnswerCodeBytes + 1;
  if (link.answer.size() < total) link.answer.resize(total);
  link.answerLength = static_cast<std::int32_t>(total);
  // Two digits hold codes 0 to 99: 7 becomes "07".
  link.answer[0] = static_cast<char>('0' + code / 10);
  link.answer[1] = static_cast<char>('0' + code % 10);
  link.answer[n + kAnswerCodeBytes] = kTerminator;
  // Stored after the bytes and length, so a thread that acquires AnswerReady sees both.
  link.state.store(AnswerReady, std::memory_order_release);
  link.answerReady.Signal();
}
