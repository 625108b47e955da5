/*
 * No put area is set, so every character written arrives in overflow, which holds back a line
 * until it ends or opens the document.
 */
#include "tools/client/SummaryRouter.h"

namespace burnwise::client {

SummaryRouter::int_type SummaryRouter::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  // Only a line's first character can switch, and nothing switches back.
  if (!inDocument_ && line_.empty() && ch == '<') inDocument_ = true;
  if (inDocument_) return document_->sputc(ch);
  line_ += ch;
  if (ch == '\n') {
    summary_->sputn(line_.data(), static_cast<std::streamsize>(line_.size()));
    line_.clear();
  }
  return c;
}

int SummaryRouter::sync() {
  if (!line_.empty()) {
    summary_->sputn(line_.data(), static_cast<std::streamsize>(line_.size()));
    line_.clear();
  }
  // Both buffers are synced even if the first fails.
  const int a = summary_->pubsync(), b = document_->pubsync();
  return a == 0 && b == 0 ? 0 : -1;
}

}  // namespace burnwise::client
