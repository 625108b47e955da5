/*
 * Runs a callback that fills a document or writes text behind the code bytes of the link's answer
 * buffer, then completes the answer. A callback's exception is logged and its output replaced by
 * an empty document, so the normal path and the failure path meet at FinishAnswer.
 */
#include "protocol/AnswerDocument.h"

#include <cstdio>
#include <exception>

#include "core/HostLog.h"
#include "host/api/HostApi.h"
#include "link/LinkServer.h"
#include "protocol/Answer.h"

namespace {

constexpr const char* kBuildFailed = "Burnwise Error: answer not built (%s); sent empty";

void LogFailure(const char* what) { LogLine<256>(kBuildFailed, what); }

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
    // Printing restarts at the same offset, so it overwrites whatever a failed print left in the
    // buffer.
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
    out.Rewind();
  } catch (...) {
    LogFailure("unknown error");
    out.Rewind();
  }
  FinishAnswer(link, out.Finish());
}
