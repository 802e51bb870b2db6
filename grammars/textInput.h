// The characters a reader scans: a window of bytes in memory over a
// stream (a grammar file, a lexicon file, a file of f-structures), or the
// whole text of a request, handed to the lexer byte by byte without a
// stream call per character.
//
// TextInput is an input buffer of the ANTLR runtime, so every lexer takes
// it through its InputBuffer constructor; the readers' scanner
// (scanner.h) recognises it and reads its bytes directly.
//
// Bytes are handed out as the codes 0 to 255; past the last byte every
// look-ahead gives the end-of-input value, as a stream at its end does. A
// stream is read a block at a time as the lexer reaches it, never more
// than a block ahead, so memory stays small whatever the size of the
// input. Only the bytes the stream holds already are taken with the ones
// the lexer needs, so input from a pipe or a terminal is read as it
// arrives: the reader never waits for a byte it does not need yet. The
// stream must outlive the TextInput.
//
// A stream whose read fails (an error, not its end) is not taken for its
// end: the bytes read before the failure are handed out, and a look past
// them throws ReadFailure out of the lexer and the parser, so that the
// reading ends at the failure instead of reporting the end of its input
// as a syntax error.
#ifndef TAVRIN_GRAMMARS_TEXTINPUT_H
#define TAVRIN_GRAMMARS_TEXTINPUT_H

#include <antlr/InputBuffer.hpp>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <istream>
#include <string>

namespace ReaderSupport {

// A read of the input failed; `reason` is the system's error (an errno
// value, for strerror).
class ReadFailure : public std::exception {
 public:
  explicit ReadFailure(int reason) : reason(reason) {}
  const char* what() const noexcept override { return "the input cannot be read"; }
  int reason;
};

// The errno value behind what a stream buffer threw when its read failed;
// EIO when the exception carries none.
int readFailureReason(const std::exception& thrown);

class TextInput : public antlr::InputBuffer {
 public:
  // The whole input given at once.
  explicit TextInput(std::string bytes);
  // The input read from the stream as it is needed.
  explicit TextInput(std::istream& source);
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // The i-th character ahead (1 is the next one), or EOF past the end.
  int peek(unsigned int i) {
    const std::size_t at = pos_ + i - 1;
    if (at >= end_) return fetch(i);
    return static_cast<unsigned char>(bytes_[at]);
  }
  void advance() { ++pos_; }

  // The runtime's view of the same buffer.
  int LA(unsigned int i) override { return peek(i); }
  void consume() override { advance(); }
  unsigned int mark() override;
  void rewind(unsigned int mark) override;
  void reset() override;
  unsigned int entries() const override;
  // Characters are never pulled one by one: the buffer reads blocks.
  int getChar() override { return EOF; }

 private:
  // peek() past the bytes held: reads more of the stream until the i-th
  // character ahead is held, or the stream ends; throws ReadFailure when
  // it is needed beyond a failed read.
  int fetch(unsigned int i);
  // Bytes before the current position are dropped unless a mark may
  // still return to them; their room is used again.
  void dropConsumed();

  // bytes_[0, end_) holds input; the rest of bytes_ is room to read into.
  std::string bytes_;
  std::size_t end_ = 0;
  // The position of the next character within bytes_, and of bytes_[0]
  // in the whole input (marks are positions in the whole input).
  std::size_t pos_ = 0;
  std::size_t dropped_ = 0;
  std::istream* source_ = nullptr;
  // Why the stream's read failed, once it has; 0 while it has not.
  int failure_ = 0;
};

}  // namespace ReaderSupport

#endif
