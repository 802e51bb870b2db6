#include "app/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

namespace {

// Whether the connection has something to read (data, its end or an
// error) before the deadline. The wait is rounded up to whole
// milliseconds, so that a deadline less than one away is waited out
// instead of polled for in a loop.
bool readableBefore(int connection, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // poll takes an int: a far deadline is waited for a minute at a time.
    const int wait = static_cast<int>(std::min<decltype(left)>(left, 60000));
    pollfd p{connection, POLLIN, 0};
    const int ready = poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready > 0) return true;
  }
}

// A receive that does not wait: the wait is readableBefore's, which knows
// the deadline.
ssize_t receiveNow(int connection, char* buffer, std::size_t size) {
  return recv(connection, buffer, size, MSG_DONTWAIT);
}

bool nothingYet(ssize_t n) {
  return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

std::string receiveRequest(int connection, Deadline deadline, std::ostream& log) {
  std::string request;
  char buffer[2048];
  // Also the bytes a NUL byte keeps out of the request text count: the
  // limit is on what is read, and it is never overrun.
  std::size_t received = 0;
  while (received < maxRequestBytes && readableBefore(connection, deadline)) {
    const std::size_t wanted = std::min(sizeof buffer, maxRequestBytes - received);
    const ssize_t n = receiveNow(connection, buffer, wanted);
    if (nothingYet(n)) continue;
    if (n <= 0) break;
    const std::size_t length = static_cast<std::size_t>(n);
    received += length;
    const std::string chunk(buffer, strnlen(buffer, length));
    log << "Buffer " << chunk << std::endl;
    request += chunk;
    if (std::memchr(buffer, '\n', length)) {
      log << "Found newline.  Should be done now" << std::endl;
      break;
    }
  }
  return request;
}

void drainAndClose(int connection, Deadline deadline) {
  shutdown(connection, SHUT_WR);
  char discarded[16384];
  while (readableBefore(connection, deadline)) {
    const ssize_t n = receiveNow(connection, discarded, sizeof discarded);
    if (nothingYet(n)) continue;
    if (n <= 0) break;
  }
  close(connection);
}
