// What a failed test shows of the programs it ran: excerpts of their
// streams (the first lines, where a sanitizer names its finding, and the
// last ones), and the reports of the programs a test ran to their end,
// kept until the test ends and printed only when it has failed
// (TestFailureHook.cpp). SimProcess.h and ProgramRun.h make the reports.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace burnwise::test {

// How much of each stream a report shows.
inline constexpr size_t kReportHeadLines = 10;
inline constexpr size_t kReportTailLines = 40;
inline constexpr size_t kReportOutputLines = 15;
inline constexpr size_t kReportLineLength = 300;

// The first `head` and last `tail` lines under a heading that tells how
// many there were.
inline std::string Excerpt(const std::string& name, const std::vector<std::string>& lines,
                           size_t head, size_t tail) {
  std::string text = "--- " + name + ": " + std::to_string(lines.size()) +
                     (lines.size() == 1 ? " line" : " lines");
  const bool whole = lines.size() <= head + tail;
  if (!whole) {
    text += ", the first " + std::to_string(head) + " and the last " + std::to_string(tail);
  }
  text += "\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!whole && i == head) text += "  | [...]\n";
    if (!whole && i >= head && i < lines.size() - tail) continue;
    text += "  | " + lines[i].substr(0, kReportLineLength) +
            (lines[i].size() > kReportLineLength ? " [...]\n" : "\n");
  }
  return text;
}

// The lines of a text (a last line without its newline counts).
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

// The reports of the programs the running test has run to their end: the
// last few, so that a test that runs a program in a loop shows the runs
// that led to its failure. Tests may run programs on threads of their own.
class FinishedRuns {
 public:
  static constexpr size_t kKept = 4;

  static FinishedRuns& Instance() {
    static FinishedRuns runs;
    return runs;
  }
  void Add(std::string report) {
    std::lock_guard<std::mutex> lock(m_);
    reports_.push_back(std::move(report));
    if (reports_.size() > kKept) {
      reports_.pop_front();
      ++dropped_;
    }
  }
  // At a test's end: for a failed test, the kept reports, with a line for
  // those dropped before them; nothing for one that passed. Empties the list
  // for the next test.
  std::string TakeAtTestEnd(bool failed) {
    std::lock_guard<std::mutex> lock(m_);
    std::string text;
    if (failed && dropped_ > 0) {
      text = "--- " + std::to_string(dropped_) + " earlier program runs of this test not shown\n";
    }
    if (failed) {
      for (const auto& r : reports_) text += r;
    }
    reports_.clear();
    dropped_ = 0;
    return text;
  }

 private:
  std::mutex m_;
  std::deque<std::string> reports_;
  size_t dropped_ = 0;
};

}  // namespace burnwise::test
