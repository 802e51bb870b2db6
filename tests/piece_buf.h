// A stream buffer for reading tests: it hands out its text in pieces of a
// chosen size, the way a pipe or a slow device does, and tells the
// stream's count of bytes it holds in one of three ways.
#ifndef TAVRIN_TESTS_PIECE_BUF_H
#define TAVRIN_TESTS_PIECE_BUF_H

#include <algorithm>
#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

namespace readertest {

class PieceBuf : public std::streambuf {
 public:
  enum Count {
    kPiece,       // the rest of the piece in hand, then nothing
    kNothing,     // never anything beyond the piece in hand
    kOverstated,  // always more than it has, also past the end
  };

  PieceBuf(std::string text, std::size_t piece, Count count)
      : text_(std::move(text)), piece_(std::max<std::size_t>(piece, 1)),
        count_(count) {}

  // How often the count was asked for after the text had run out: a
  // reader that trusts an overstated count keeps asking.
  int countsPastEnd() const { return countsPastEnd_; }
  // How often a byte was asked for after the text had run out. A pipe
  // whose writer stays open would make that reader wait for ever.
  int readsPastEnd() const { return readsPastEnd_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ >= text_.size()) {
      ++readsPastEnd_;
      return traits_type::eof();
    }
    const std::size_t n = std::min(piece_, text_.size() - next_);
    char* at = &text_[next_];
    setg(at, at, at + n);
    next_ += n;
    return traits_type::to_int_type(*at);
  }

  std::streamsize showmanyc() override {
    if (count_ != kOverstated) return 0;
    if (next_ >= text_.size()) {
      // A reader looping on the count would never stop: after many asks
      // the end is admitted, so that the test fails instead of hanging.
      if (++countsPastEnd_ > 1000) return -1;
    }
    return 4096;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
  const std::size_t piece_;
  const Count count_;
  int countsPastEnd_ = 0;
  int readsPastEnd_ = 0;
};

}  // namespace readertest

#endif
