#include "textInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ios>
#include <string>
#include <system_error>
#include <utility>

namespace ReaderSupport {

namespace {

// The room read into at a time.
const std::size_t blockSize = 64 * 1024;

typedef std::char_traits<char> Traits;

// Reads into `to` what the stream buffer holds, at most `room` bytes, and
// waits for a byte only when none was read yet. The buffer's count of the
// bytes it holds may be too large, or it may hand out fewer than asked: a
// short read ends the call, never a loop. `ended` is set at the end of the
// stream, or when its buffer fails; `failure` then tells why it failed.
std::size_t readAvailable(std::streambuf& buf, char* to, std::size_t room,
                          bool& ended, int& failure) {
  std::size_t got = 0;
  try {
    while (got < room) {
      const std::streamsize held = buf.in_avail();
      if (held > 0) {
        const std::size_t want =
            std::min(static_cast<std::size_t>(held), room - got);
        const std::streamsize n =
            buf.sgetn(to + got, static_cast<std::streamsize>(want));
        if (n > 0) {
          got += static_cast<std::size_t>(n);
          continue;
        }
      }
      if (got > 0) return got;
      const Traits::int_type c = buf.sbumpc();
      if (Traits::eq_int_type(c, Traits::eof())) {
        ended = true;
        return got;
      }
      to[got++] = Traits::to_char_type(c);
    }
  } catch (const std::exception& thrown) {
    ended = true;
    failure = readFailureReason(thrown);
  } catch (...) {
    ended = true;
    failure = EIO;
  }
  return got;
}

}  // namespace

int readFailureReason(const std::exception& thrown) {
  // A file buffer that fails to read throws an ios_base::failure holding
  // the read's errno.
  if (const auto* f = dynamic_cast<const std::ios_base::failure*>(&thrown)) {
    const std::error_category& c = f->code().category();
    if ((c == std::generic_category() || c == std::system_category()) &&
        f->code().value() != 0)
      return f->code().value();
  }
  return EIO;
}

TextInput::TextInput(std::string bytes)
    : bytes_(std::move(bytes)), end_(bytes_.size()) {}

TextInput::TextInput(std::istream& source)
    : source_(source ? &source : nullptr) {}

int TextInput::fetch(unsigned int i) {
  while (source_ && pos_ + i - 1 >= end_) {
    dropConsumed();
    if (end_ == bytes_.size()) bytes_.resize(end_ + blockSize);
    bool ended = false;
    end_ += readAvailable(*source_->rdbuf(), &bytes_[end_],
                          bytes_.size() - end_, ended, failure_);
    if (ended) source_ = nullptr;
  }
  const std::size_t at = pos_ + i - 1;
  if (at < end_) return static_cast<unsigned char>(bytes_[at]);
  if (failure_ != 0) throw ReadFailure(failure_);
  return EOF;
}

void TextInput::dropConsumed() {
  if (nMarkers != 0 || pos_ == 0) return;
  const std::size_t drop = std::min(pos_, end_);
  std::memmove(&bytes_[0], &bytes_[drop], end_ - drop);
  end_ -= drop;
  dropped_ += drop;
  pos_ -= drop;
}

// Marks are positions in the whole input; they nest as the runtime's do,
// and while one is set no byte after it is dropped.
unsigned int TextInput::mark() {
  ++nMarkers;
  return static_cast<unsigned int>(dropped_ + pos_);
}

void TextInput::rewind(unsigned int mark) {
  pos_ = mark >= dropped_ ? mark - dropped_ : 0;
  if (nMarkers > 0) --nMarkers;
}

void TextInput::reset() { nMarkers = 0; }

unsigned int TextInput::entries() const {
  return pos_ < end_ ? static_cast<unsigned int>(end_ - pos_) : 0;
}

}  // namespace ReaderSupport
