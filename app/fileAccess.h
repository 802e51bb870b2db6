// What the program asks of the system about a file it was named without
// opening it: whether output can be written there (batch mode checks its
// output file before it generates, without creating or emptying it), and
// which file a name stands for (so that the output never overwrites a
// file the run reads, whatever name or link it is reached by).
#ifndef APP_FILEACCESS_H
#define APP_FILEACCESS_H

#include <sys/types.h>

#include <string>

// Why output cannot be written to the file, as an errno value for
// strerror, or 0 when it can: asked of the file when it exists, else of
// the folder it would be made in. A symbolic link is judged by the file
// it leads to, and a link to nothing by the folder its target would be
// made in.
int unwritable(const std::string& file);

// Which file a name stands for: two names, or a name and an open file,
// stand for the same file when their identities are equal.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode;
  }
};

// The identity of the regular file that `file` names, links followed;
// false when it names none (nothing there, a directory, a pipe, a
// terminal).
bool regularFileIdentity(const std::string& file, FileIdentity& identity);

#endif
