// What the tests of the server and of its connections need of a socket
// beyond the system calls; no dependence on the program itself, so that
// unit tests can use it as well as the end-to-end tests.
#ifndef TESTS_SOCKET_SUPPORT_H
#define TESTS_SOCKET_SUPPORT_H

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace sockettest {

// Sends all of the text; false when the connection fails (never SIGPIPE).
inline bool sendText(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace sockettest

#endif
