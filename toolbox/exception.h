// Base of the library's exception classes: each carries its message text.
#ifndef TOOLBOX_EXCEPTION_H
#define TOOLBOX_EXCEPTION_H

#include <string>

namespace Toolbox {

class Exception {
 public:
  explicit Exception(const std::string& msg) : message(msg) {}
  const std::string& what() const { return message; }
  std::string message;
};

// Thrown by VFile::open when a file cannot be opened.
class VFileOpenError : public Exception {
 public:
  explicit VFileOpenError(const std::string& msg) : Exception(msg) {}
};

}  // namespace Toolbox

#endif
