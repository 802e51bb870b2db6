#include "app/inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

InputFile::InputFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failure_ = errno;
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    failure_ = errno;
    ::close(fd);
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    failure_ = EISDIR;
    ::close(fd);
    return;
  }
  regular_ = S_ISREG(st.st_mode);
  identity_ = FileIdentity{st.st_dev, st.st_ino};
  // The buffer owns the descriptor from here on and closes it. Its open
  // (fdopen) sets errno when it fails; errno is cleared first, so that no
  // reason left over from an earlier call is taken for its own.
  errno = 0;
  buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in);
  if (!buffer_->is_open()) {
    failure_ = errno ? errno : EIO;
    buffer_.reset();
    ::close(fd);
    return;
  }
  stream_.rdbuf(buffer_.get());
}
