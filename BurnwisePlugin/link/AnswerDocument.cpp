/*
 * Builds an answer, either as a tree printed afterwards or as text written directly, and finishes
 * it even when the builder throws. The client then gets an empty document instead of waiting for
 * one that never comes.
 */
#include "link/AnswerDocument.h"

#include <cstdio>
#include <exception>

#include "host/api/HostApi.h"
#include "link/Answer.h"
#include "link/LinkServer.h"

namespace {

constexpr const char* kBuildFailed = "Burnwise Error: answer not built (%s); sent empty";

void LogFailure(const char* what) {
  char line[256];
  std::snprintf(line, sizeof line, kBuildFailed, what);
  oapiWriteLog(line);
}

}  // namespace

void AnswerDocument(LinkServer& link, const std::function<void(XmlDocument&)>& build) {
  std::size_t n = 0;
  try {
    XmlDocument doc;
    ReusePoolBlocks(doc);
    build(doc);
    n = PrintDocument(doc, link.answer, kAnswerCodeBytes);
  } catch (const std::exception& ex) {
    LogFailure(ex.what());
    // A fresh document is printed, so nothing of the half-built tree is sent.
    n = PrintDocument(XmlDocument(), link.answer, kAnswerCodeBytes);
  } catch (...) {
    LogFailure("unknown error");
    n = PrintDocument(XmlDocument(), link.answer, kAnswerCodeBytes);
  }
  FinishAnswer(link, n);
}

void AnswerText(LinkServer& link, const std::function<void(XmlWriter&)>& write) {
  XmlWriter out(link.answer, kAnswerCodeBytes);
  try {
    write(out);
  } catch (const std::exception& ex) {
    LogFailure(ex.what());
    // The writer was given link.answer itself, so output from before the exception must be
    // discarded before finishing.
    out.Rewind();
  } catch (...) {
    LogFailure("unknown error");
    out.Rewind();
  }
  FinishAnswer(link, out.Finish());
}
