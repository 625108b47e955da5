// Completing an answer in the link record's buffer for the worker to send.
#pragma once

#include <cstddef>

struct LinkServer;

// Bytes in front of the document: the two code digits.
constexpr std::size_t kAnswerCodeBytes = 2;

// Completes the answer whose document of n bytes has been printed at
// answer + kAnswerCodeBytes: code digits, terminator, length, then the
// state AnswerReady that releases the worker, and last its wake-up.
void FinishAnswer(LinkServer& link, std::size_t n);
