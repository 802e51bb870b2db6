// Server mode: a fork-per-connection TCP server answering one generation
// request per connection in a line protocol. A child closes its connection
// only once the client has stopped sending (or a timeout has passed), so
// that the reply is not lost to a reset.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/serverMemory.h"
#include "app/tavrin.h"

namespace {

// A request stops being received after this many bytes, or when no data
// arrives for this many seconds; it is then judged by what was received.
// The same number of seconds bounds the wait for a client to stop sending
// once the child is done with its request.
const std::size_t maxRequestBytes = 1 << 20;
const int receiveTimeoutSeconds = 30;

// Sends all of the text; false when the connection fails.
bool sendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Ends the connection without losing what was sent to the client. Closing
// a socket while received data is still unread makes the kernel reset the
// connection, and a reset throws away a reply still on its way. So the
// sending side is shut down first (the client sees the end of the reply),
// then whatever the client still sends is read and dropped until it
// closes, or until the receive timeout has passed since the start of this
// wait: a client that keeps sending cannot hold the child for ever.
void drainAndClose(int connection) {
  shutdown(connection, SHUT_WR);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(receiveTimeoutSeconds);
  char discarded[16384];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd p{connection, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = recv(connection, discarded, sizeof discarded, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
  }
  close(connection);
}

}  // namespace

// Reaps ended children without waiting for running ones.
void sigchld_handler(int) {
  int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

void Tavrin::runServer(int port) {
  std::cout << "Running server on port " << port << "... " << std::endl;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) {
    perror("socket");
    exit(1);
  }
  int yes = 1;
  if (setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) < 0) {
    perror("setsockopt");
    exit(1);
  }
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
    perror("bind");
    exit(1);
  }
  // A short queue overflows when many clients connect at once: the kernel
  // then drops handshakes and falls back to SYN cookies, and a connection
  // set up from a cookie after its first data segment was dropped loses
  // the start of its request.
  if (listen(listener, SOMAXCONN) < 0) {
    perror("listen");
    exit(1);
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = sigchld_handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGCHLD, &sa, nullptr) < 0) {
    perror("sigaction");
    exit(1);
  }
  settleServerMemory();
  for (;;) {
    sockaddr_in client;
    socklen_t len = sizeof client;
    int connection =
        accept(listener, reinterpret_cast<sockaddr*>(&client), &len);
    if (connection < 0) {
      perror("accept");
      continue;
    }
    printf("server: got connection from %s\n", inet_ntoa(client.sin_addr));
    // Nothing buffered may be written twice by a child.
    std::cout.flush();
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
      perror("fork");
      close(connection);
      continue;
    }
    if (pid == 0) {
      useChildMemory();
      close(listener);
      serveConnection(connection);
    }
    close(connection);
  }
}

void Tavrin::serveConnection(int connection) {
  signal(SIGPIPE, SIG_IGN);
  std::cout << "In child\n";
  timeval timeout;
  timeout.tv_sec = receiveTimeoutSeconds;
  timeout.tv_usec = 0;
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string request;
  char buffer[2048];
  // Every byte received counts towards the limit, also those a NUL byte
  // keeps out of the request text; the limit is never overrun.
  std::size_t received = 0;
  while (received < maxRequestBytes) {
    std::size_t wanted = std::min(sizeof buffer, maxRequestBytes - received);
    ssize_t n = recv(connection, buffer, wanted, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::size_t len = static_cast<std::size_t>(n);
    received += len;
    std::size_t textLen = strnlen(buffer, len);
    std::string chunk(buffer, textLen);
    std::cout << "Buffer " << chunk << std::endl;
    request += chunk;
    if (std::memchr(buffer, '\n', len)) {
      std::cout << "Found newline.  Should be done now" << std::endl;
      break;
    }
  }
  if (request.compare(0, 5, "genf\t") == 0) {
    std::vector<std::string> sentences;
    generateFromFStructure(request.substr(5), sentences);
    std::string reply;
    if (!sentences.empty() && !sentences.front().empty()) {
      reply = "res\t" + sentences.front() + "\n";
    } else {
      reply = "err\tNothing generated.\n";
    }
    if (!sendAll(connection, reply)) perror("send");
  }
  // What the child wrote is flushed before it waits for the client.
  std::cout.flush();
  fflush(stdout);
  drainAndClose(connection);
  // The child ends without running the destructors of static objects:
  // freeing the symbol dictionary and the function table would only copy
  // pages it shares with the server.
  _exit(0);
}
