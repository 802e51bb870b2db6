#include "app/fileAccess.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The links the system follows in one name before it gives up (ELOOP).
const int maxLinksFollowed = 40;

// The folder part of a file's name, up to its last '/': empty for a
// name in the current folder.
std::string folderPart(const std::string& file) {
  const std::string::size_type slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The folder a file of that name is made in.
std::string folderOf(const std::string& file) {
  const std::string folder = folderPart(file);
  return folder.empty() ? "." : folder;
}

// Where an open that creates `file` creates it: a name that is a symbolic
// link (to a file that does not exist) stands for its target, a relative
// target counting from the link's folder, link after link. Replaces
// `file` with that name; an errno value when the links cannot be
// followed, else 0.
int followDanglingLinks(std::string& file) {
  for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
    struct stat st;
    if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    char target[PATH_MAX];
    const ssize_t n = readlink(file.c_str(), target, sizeof target);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == sizeof target) return ENAMETOOLONG;
    const std::string to(target, static_cast<std::size_t>(n));
    file = to[0] == '/' ? to : folderPart(file) + to;
  }
  return ELOOP;
}

}  // namespace

int unwritable(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return access(file.c_str(), W_OK) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  // Nothing there yet: the file would be made in the folder of the name
  // the open reaches.
  std::string created = file;
  if (int failure = followDanglingLinks(created)) return failure;
  return access(folderOf(created).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool regularFileIdentity(const std::string& file, FileIdentity& identity) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = FileIdentity{st.st_dev, st.st_ino};
  return true;
}
