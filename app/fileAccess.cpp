#include "app/fileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int unreadable(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (access(file.c_str(), R_OK) != 0) return errno;
  return 0;
}

int unwritable(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return access(file.c_str(), W_OK) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  const std::string::size_type slash = file.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : file.substr(0, slash + 1);
  return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
