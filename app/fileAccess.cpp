#include "app/fileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool regularFileIdentity(const std::string& file, FileIdentity& identity) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = FileIdentity{st.st_dev, st.st_ino};
  return true;
}
