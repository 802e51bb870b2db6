// Whether a file the program was named can be read, or written, asked of
// the system without opening the file: the readers open their files
// themselves (a pipe must not be opened twice), and batch mode checks its
// output file before it generates, without creating or emptying it.
// Each answer is an errno value for strerror, or 0 when the file can be
// used.
#ifndef APP_FILEACCESS_H
#define APP_FILEACCESS_H

#include <string>

// Why the file cannot be read. A directory opens as a stream but reads as
// nothing, so it counts as unreadable.
int unreadable(const std::string& file);

// Why output cannot be written to the file: asked of the file when it
// exists, else of the folder it would be made in.
int unwritable(const std::string& file);

#endif
