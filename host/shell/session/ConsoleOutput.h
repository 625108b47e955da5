// The console's output: whole lines from any thread (answers on the
// simulation thread, the module's log lines on the link thread), never mixed
// within a line. On a terminal a line editor takes the lines and prints them
// above its prompt.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace simhost {

class ConsoleOutput {
 public:
  explicit ConsoleOutput(std::ostream& out) : out_(out) {}

  // One line (without its line break); any thread.
  void Line(const std::string& line);

  // While a sink is set, lines go to it instead of the stream; an empty
  // function gives them back to the stream.
  using Sink = std::function<void(const std::string& line)>;
  void SetSink(Sink sink);

 private:
  std::mutex m_;
  std::ostream& out_;
  Sink sink_;
};

// A stream for the console's answers: each complete line goes to the
// ConsoleOutput; lines beginning with "error:" are counted.
class ConsoleStream : public std::ostream {
 public:
  explicit ConsoleStream(ConsoleOutput& output);
  long Errors() const { return buf_.errors; }

 private:
  struct LineBuf : std::streambuf {
    explicit LineBuf(ConsoleOutput& o) : output(o) {}
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    void Emit();

    ConsoleOutput& output;
    std::string pending;
    long errors = 0;
  };
  LineBuf buf_;
};

// A log line as the console shows it: characters that would steer a terminal
// written as \xNN, and cut after `maxLength` characters with a note saying
// how much more the log holds.
std::string ConsoleLogLine(const std::string& line, size_t maxLength);

}  // namespace simhost
