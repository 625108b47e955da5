// "plan burn" writes its sizing summary ("key: value" lines) and then the
// plan it read back to one stream. This stream buffer sends the lines
// before the first line that begins with '<' to one buffer (stderr) and
// everything from that line on to another (stdout), so that stdout carries
// the document alone.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace burnwise::client {

class SummaryRouter : public std::streambuf {
 public:
  SummaryRouter(std::streambuf* summary, std::streambuf* document)
      : summary_(summary), document_(document) {}
  ~SummaryRouter() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::streambuf* summary_;
  std::streambuf* document_;
  bool inDocument_ = false;
  std::string line_;  // the summary line being written
};

// Puts a stream buffer under a stream for the life of this object.
class StreamRedirect {
 public:
  StreamRedirect(std::ostream& stream, std::streambuf* buffer)
      : stream_(stream), old_(stream.rdbuf(buffer)) {}
  ~StreamRedirect() {
    stream_.flush();
    stream_.rdbuf(old_);
  }
  StreamRedirect(const StreamRedirect&) = delete;
  StreamRedirect& operator=(const StreamRedirect&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* old_;
};

}  // namespace burnwise::client
