#include "readerInput.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ReaderSupport {

namespace {

// How much of a stream is read at a time.
const std::size_t blockSize = 64 * 1024;

}  // namespace

TextInput::TextInput(std::string bytes) : bytes_(std::move(bytes)) {}

TextInput::TextInput(std::istream& source) : source_(&source) {}

int TextInput::fetch(unsigned int i) {
  while (source_ && pos_ + i - 1 >= bytes_.size()) {
    if (nMarkers == 0 && pos_ > 0) {
      const std::size_t drop = pos_ < bytes_.size() ? pos_ : bytes_.size();
      bytes_.erase(0, drop);
      dropped_ += drop;
      pos_ -= drop;
    }
    const std::size_t held = bytes_.size();
    bytes_.resize(held + blockSize);
    bytes_.resize(held + readBlock(&bytes_[held], blockSize));
  }
  const std::size_t at = pos_ + i - 1;
  return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : EOF;
}

// Takes up to `want` bytes from the stream's buffer: what it holds is
// copied at once, and it is asked for more one character at a time, as the
// stream's get() would ask it. The stream ends at its end, at a failure of
// its buffer, or at once when the stream had failed already.
std::size_t TextInput::readBlock(char* to, std::size_t want) {
  typedef std::char_traits<char> Traits;
  std::streambuf* buf = *source_ ? source_->rdbuf() : nullptr;
  std::size_t got = 0;
  try {
    while (buf && got < want) {
      const std::streamsize held = buf->in_avail();
      if (held > 0) {
        const std::size_t n =
            std::min(static_cast<std::size_t>(held), want - got);
        got += static_cast<std::size_t>(
            buf->sgetn(to + got, static_cast<std::streamsize>(n)));
        continue;
      }
      const Traits::int_type c = buf->sbumpc();
      if (Traits::eq_int_type(c, Traits::eof())) buf = nullptr;
      else to[got++] = Traits::to_char_type(c);
    }
  } catch (...) {
    buf = nullptr;
  }
  if (!buf) source_ = nullptr;
  return got;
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
  return pos_ < bytes_.size() ? static_cast<unsigned int>(bytes_.size() - pos_) : 0;
}

}  // namespace ReaderSupport
