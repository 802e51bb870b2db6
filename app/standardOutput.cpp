#include "app/standardOutput.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>

namespace {

// Passes everything on to the stream buffer it watches, and notes the
// reason of the first failure. It holds no characters of its own, and
// leaves errno as it found it unless a write fails: a flush of standard
// output comes before every message on standard error (which is tied to
// it), often between a failed call and the strerror that names it.
class OutputWatch : public std::streambuf {
 public:
  OutputWatch(std::streambuf* watched, bool closedAtStart)
      : watched_(watched), closed_(closedAtStart) {}
  int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (closed_) return writtenToClosedOutput(traits_type::eof());
    return passOn([&] { return watched_->sputc(traits_type::to_char_type(c)); },
                  [](int_type put) { return traits_type::eq_int_type(put, traits_type::eof()); });
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    if (closed_) return n == 0 ? 0 : writtenToClosedOutput(std::streamsize(0));
    return passOn([&] { return watched_->sputn(text, n); },
                  [n](std::streamsize put) { return put < n; });
  }
  int sync() override {
    return passOn([&] { return watched_->pubsync(); }, [](int synced) { return synced != 0; });
  }

 private:
  // Makes the call; when `failed` says it failed, notes the errno it left.
  template <class Call, class Failed>
  auto passOn(Call call, Failed failed) -> decltype(call()) {
    const int callersErrno = errno;
    errno = 0;
    const auto result = call();
    if (failed(result)) {
      // Only the first failure counts.
      if (failure_ == 0) failure_ = errno != 0 ? errno : EIO;
    } else {
      errno = callersErrno;
    }
    return result;
  }

  // A write to the standard output that was closed at start: lost, as
  // one that failed with EBADF; `failed` is what tells the stream so.
  template <class Result>
  Result writtenToClosedOutput(Result failed) {
    if (failure_ == 0) failure_ = EBADF;
    return failed;
  }

  std::streambuf* watched_;
  const bool closed_;
  int failure_ = 0;
};

OutputWatch* watch = nullptr;

}  // namespace

void watchStandardOutput(bool closedAtStart) {
  if (watch) return;
  // Kept to the end of the process: std::cout may be written to until
  // then.
  watch = new OutputWatch(std::cout.rdbuf(), closedAtStart);
  std::cout.rdbuf(watch);
}

int standardOutputFailure() {
  std::cout.flush();
  if (watch && watch->failure() != 0) return watch->failure();
  // Anything written to standard output past std::cout.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return errno != 0 ? errno : EIO;
  return 0;
}
