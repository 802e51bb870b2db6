#include "app/wholeLines.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Collects what a stream writes and writes it to a descriptor in whole
// lines. It leaves errno as it found it: a message is often written
// between a failed call and the perror or strerror that names it.
class WholeLines : public std::streambuf {
 public:
  explicit WholeLines(int fd) : fd_(fd) {}

  // Writes the complete lines collected; with `all`, the incomplete last
  // one too.
  void writeOut(bool all) {
    const std::size_t end = all ? pending_.size() : complete_;
    if (end == 0) return;
    const int callersErrno = errno;
    std::size_t start = 0;
    while (start < end) {
      // As many whole lines as fit in PIPE_BUF bytes, and at least one.
      std::size_t cut = lineEnd(start, end);
      for (std::size_t next; cut < end && (next = lineEnd(cut, end)) - start <= PIPE_BUF;)
        cut = next;
      writeAll(pending_.data() + start, cut - start);
      start = cut;
    }
    pending_.erase(0, end);
    complete_ = 0;
    errno = callersErrno;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n') lineCompleted(pending_.size());
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    const std::size_t before = pending_.size();
    pending_.append(text, static_cast<std::size_t>(n));
    if (const void* last = memrchr(text, '\n', static_cast<std::size_t>(n)))
      lineCompleted(before + static_cast<std::size_t>(static_cast<const char*>(last) - text) + 1);
    return n;
  }
  int sync() override {
    writeOut(false);
    return 0;
  }

 private:
  // A newline has arrived: the lines up to `end` are complete. They pile
  // up between flushes only until they would fill a write. Only the text
  // that arrives is searched for newlines, never what is collected, so a
  // long line written in many pieces costs no more than its length.
  void lineCompleted(std::size_t end) {
    complete_ = end;
    if (complete_ >= PIPE_BUF) writeOut(false);
  }

  // Where the line starting at `from` ends: after its newline, or at
  // `end` when it has none before.
  std::size_t lineEnd(std::size_t from, std::size_t end) const {
    const std::size_t newline = pending_.find('\n', from);
    return newline == std::string::npos || newline >= end ? end : newline + 1;
  }

  void writeAll(const char* text, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, text, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // dropped: the log is only a log
      text += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  int fd_;
  std::string pending_;
  // The length of the complete lines at the start of pending_.
  std::size_t complete_ = 0;
};

// Kept to the end of the process: the streams may be written to until
// then.
WholeLines* output = nullptr;
WholeLines* errors = nullptr;

}  // namespace

void writeStandardStreamsInWholeLines() {
  if (output) return;
  std::cout.flush();
  std::cerr.flush();
  output = new WholeLines(STDOUT_FILENO);
  errors = new WholeLines(STDERR_FILENO);
  std::cout.rdbuf(output);
  std::cerr.rdbuf(errors);
  std::atexit(writeOutAllText);
}

void writeOutAllText() {
  if (!output) return;
  output->writeOut(true);
  errors->writeOut(true);
}
