#include "cStrSock.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace Toolbox {

namespace {

// Waits until the descriptor is ready for `events` when it is in
// non-blocking mode; false when it is blocking (then EAGAIN means that a
// time-out set on the socket expired) or the wait fails.
bool waitIfNonBlocking(int fd, short events) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || !(flags & O_NONBLOCK)) return false;
  pollfd p;
  p.fd = fd;
  p.events = events;
  p.revents = 0;
  for (;;) {
    int n = poll(&p, 1, -1);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// connect, finished when a signal interrupts it.
int connectTo(int fd, const sockaddr* address, socklen_t length) {
  if (::connect(fd, address, length) == 0) return 0;
  if (errno != EINTR && errno != EINPROGRESS) return -1;
  // The connection goes on in the background: wait for its outcome.
  pollfd p;
  p.fd = fd;
  p.events = POLLOUT;
  p.revents = 0;
  int n;
  do {
    n = poll(&p, 1, -1);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
    return -1;
  return 0;
}

}  // namespace

ClientStreamSocket::ClientStreamSocket() : fd(-1) {
  std::memset(&localAddress, 0, sizeof localAddress);
  std::memset(&remoteAddress, 0, sizeof remoteAddress);
}

ClientStreamSocket::~ClientStreamSocket() { close(); }

void ClientStreamSocket::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  nextStr.clear();
}

int ClientStreamSocket::openRemote(const std::string& address,
                                   unsigned short port) {
  close();
  std::memset(&remoteAddress, 0, sizeof remoteAddress);
  remoteAddress.sin_family = AF_INET;
  remoteAddress.sin_port = htons(port);
  // Only the full dotted quad is taken: no shorthand forms, and no error
  // value that would stand for the broadcast address.
  if (address.find('\0') != std::string::npos ||
      inet_pton(AF_INET, address.c_str(), &remoteAddress.sin_addr) != 1)
    return -1;
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connectTo(fd, reinterpret_cast<const sockaddr*>(&remoteAddress),
                sizeof remoteAddress) != 0) {
    close();
    return -1;
  }
  return 0;
}

int ClientStreamSocket::openLocal(const std::string& path) {
  close();
  std::memset(&localAddress, 0, sizeof localAddress);
  localAddress.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit sun_path.
  if (path.size() >= sizeof localAddress.sun_path ||
      path.find('\0') != std::string::npos)
    return -1;
  std::memcpy(localAddress.sun_path, path.data(), path.size());
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connectTo(fd, reinterpret_cast<const sockaddr*>(&localAddress),
                sizeof localAddress) != 0) {
    close();
    return -1;
  }
  return 0;
}

int ClientStreamSocket::writeLine(const std::string& text) {
  if (text.empty()) return 0;
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < text.size()) {
    // send with MSG_NOSIGNAL: a peer that has gone gives EPIPE, not a
    // SIGPIPE that would end the process.
    ssize_t n =
        ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        waitIfNonBlocking(fd, POLLOUT))
      continue;
    return -1;
  }
  return 0;
}

bool ClientStreamSocket::readLine(std::string& out) {
  for (;;) {
    std::string::size_type lf = nextStr.find('\n');
    if (lf != std::string::npos) {
      out.append(nextStr, 0, lf);
      nextStr.erase(0, lf + 1);
      return true;
    }
    out += nextStr;
    nextStr.clear();
    if (fd < 0) return false;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      // Every byte is kept, NUL bytes included.
      nextStr.assign(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        waitIfNonBlocking(fd, POLLIN))
      continue;
    // End of stream, a failed read or an expired time-out.
    return false;
  }
}

}  // namespace Toolbox
