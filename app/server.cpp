// Server mode: a fork-per-connection TCP server answering one generation
// request per connection in a line protocol. The parent only accepts,
// forks and reaps, with at most maxChildren children at once
// (app/serverChildren.h). A child closes its connection only once the
// client has stopped sending (or its time is up), so that the reply is
// not lost to a reset.
//
// The server's log, its standard output and error, is set up by main
// before the initialisation file is loaded: SIGPIPE ignored and whole
// lines (app/wholeLines.h).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/connection.h"
#include "app/serverChildren.h"
#include "app/serverMemory.h"
#include "app/tavrin.h"
#include "app/wholeLines.h"

namespace {

// How long a child waits on its client: for the request, from the moment
// the connection was accepted; and for the client to stop sending, from
// the moment the child is done with the request. Neither restarts when
// bytes arrive, so no connection holds a child for much longer than the
// two together.
const std::chrono::seconds requestTime(30);
const std::chrono::seconds drainTime(30);

// An accept that failed for want of descriptors or memory fails again at
// once when it is retried at once, since the waiting connection stays in
// the queue: the server would spin, writing the failure as fast as it
// can. It waits instead until a child ends (which frees what the child
// held) or for this long.
const int acceptPauseMilliseconds = 100;

bool lacksResources(int failure) {
  return failure == EMFILE || failure == ENFILE || failure == ENOBUFS ||
         failure == ENOMEM;
}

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

}  // namespace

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
  if (!reapChildrenAsTheyEnd()) {
    perror("sigaction");
    exit(1);
  }
  settleServerMemory();
  for (;;) {
    // At the cap, new connections wait in the listen queue.
    waitForRoomForAChild();
    sockaddr_in client;
    socklen_t len = sizeof client;
    int connection =
        accept(listener, reinterpret_cast<sockaddr*>(&client), &len);
    if (connection < 0) {
      const int failure = errno;
      perror("accept");
      if (lacksResources(failure)) pauseUntilAChildEnds(acceptPauseMilliseconds);
      continue;
    }
    printf("server: got connection from %s\n", inet_ntoa(client.sin_addr));
    // Nothing buffered may be written twice by a child.
    fflush(stdout);
    writeOutAllText();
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
    childStarted();
    close(connection);
  }
}

void Tavrin::serveConnection(int connection) {
  // The child starts the moment its connection is accepted: the time for
  // the request counts from here.
  const Deadline requestDeadline = std::chrono::steady_clock::now() + requestTime;
  std::cout << "In child\n";
  const std::string request = receiveRequest(connection, requestDeadline, std::cout);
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
  // What the child wrote is written out before it waits for the client.
  writeOutAllText();
  drainAndClose(connection, std::chrono::steady_clock::now() + drainTime);
  // The child ends without running the destructors of static objects:
  // freeing the symbol dictionary and the function table would only copy
  // pages it shares with the server.
  _exit(0);
}
