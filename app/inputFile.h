// A file opened for one of the readers: an initialisation, grammar,
// lexicon or f-structure file.
//
// Whether the file can be read is decided by opening it, never by asking
// about it first: a file that passes a check may still fail to open (no
// descriptor left, a permission changed), and must then be named with the
// open's own reason rather than read as if it were empty. A directory
// opens but reads as nothing, so it counts as a file that cannot be
// opened (EISDIR). The file is opened once, which matters for a pipe or a
// terminal named as a file (/dev/stdin).
//
// The file stays open for the object's life and is closed with it; the
// stream must not outlive the object.
#ifndef APP_INPUTFILE_H
#define APP_INPUTFILE_H

#include <ext/stdio_filebuf.h>

#include <istream>
#include <memory>
#include <string>

#include "app/fileAccess.h"

class InputFile {
 public:
  explicit InputFile(const std::string& name);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Why the file could not be opened, as an errno value for strerror; 0
  // when it is open.
  int failure() const { return failure_; }
  // The file's contents; valid only when it is open.
  std::istream& stream() { return stream_; }
  // Whether the open file is a regular file; if so, which one.
  bool regular() const { return regular_; }
  const FileIdentity& identity() const { return identity_; }

 private:
  int failure_ = 0;
  bool regular_ = false;
  FileIdentity identity_{};
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer_;
  std::istream stream_{nullptr};
};

#endif
