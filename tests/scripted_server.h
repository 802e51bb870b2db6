// A one-connection server for socket tests. It listens on 127.0.0.1 with a
// port chosen by the system (or on a Unix-domain socket), accepts one
// client in a thread of its own and plays a script: send bytes, read a line
// from the client, pause, read everything up to the end of the stream. Then
// it closes the connection. Every wait is bounded, so a faulty client ends
// the test instead of hanging it.
#ifndef TAVRIN_TESTS_SCRIPTED_SERVER_H
#define TAVRIN_TESTS_SCRIPTED_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

// The longest any single wait of a test may take.
const int kWaitSeconds = 10;

// Bounds the blocking reads and writes of a descriptor.
inline void limitWaits(int fd, int seconds = kWaitSeconds) {
  timeval tv;
  tv.tv_sec = seconds;
  tv.tv_usec = 0;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A TCP socket listening on 127.0.0.1 at a port the system chose; -1 on
// failure. `listening` false leaves it bound only (connections are
// refused).
inline int loopbackSocket(unsigned short& port, bool listening = true) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      (listening && listen(fd, 64) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// A Unix-domain socket listening at the path; -1 on failure.
inline int localSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un a;
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) {
    close(fd);
    return -1;
  }
  std::memcpy(a.sun_path, path.data(), path.size());
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class ScriptedServer {
 public:
  struct Step {
    enum Kind { Send, ReadLine, Pause, Drain } kind;
    std::string data;
    int ms;
  };
  static Step send(const std::string& bytes) { return {Step::Send, bytes, 0}; }
  // Reads up to and with the next line feed (or to the end of the stream)
  // into `lines`.
  static Step readLine() { return {Step::ReadLine, "", 0}; }
  static Step pause(int ms) { return {Step::Pause, "", ms}; }
  // Reads until the client closes, into `drained`.
  static Step drain() { return {Step::Drain, "", 0}; }

  // Listens on 127.0.0.1.
  explicit ScriptedServer(std::vector<Step> script)
      : script_(std::move(script)) {
    listenFd_ = loopbackSocket(port_);
    start();
  }
  // Listens at a Unix-domain path.
  ScriptedServer(const std::string& path, std::vector<Step> script)
      : script_(std::move(script)) {
    listenFd_ = localSocket(path);
    start();
  }
  ~ScriptedServer() { finish(); }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  bool ok() const { return listenFd_ >= 0; }
  unsigned short port() const { return port_; }

  // Waits for the script to end. The results below are read after it.
  void finish() {
    if (thread_.joinable()) thread_.join();
  }

  bool accepted = false;
  std::vector<std::string> lines;
  std::string drained;

 private:
  void start() {
    if (listenFd_ >= 0) thread_ = std::thread([this] { run(); });
  }

  void run() {
    pollfd p;
    p.fd = listenFd_;
    p.events = POLLIN;
    p.revents = 0;
    int conn = -1;
    if (poll(&p, 1, kWaitSeconds * 1000) == 1)
      conn = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    close(listenFd_);
    if (conn < 0) return;
    accepted = true;
    limitWaits(conn);
    for (const Step& s : script_) {
      if (s.kind == Step::Send) {
        std::size_t done = 0;
        while (done < s.data.size()) {
          ssize_t n = ::send(conn, s.data.data() + done, s.data.size() - done,
                             MSG_NOSIGNAL);
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
      } else if (s.kind == Step::ReadLine) {
        std::string line;
        char c;
        while (recv(conn, &c, 1, 0) == 1) {
          line += c;
          if (c == '\n') break;
        }
        lines.push_back(line);
      } else if (s.kind == Step::Pause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(s.ms));
      } else {
        char buf[65536];
        ssize_t n;
        while ((n = recv(conn, buf, sizeof buf, 0)) > 0)
          drained.append(buf, static_cast<std::size_t>(n));
      }
    }
    close(conn);
  }

  std::vector<Step> script_;
  int listenFd_ = -1;
  unsigned short port_ = 0;
  std::thread thread_;
};

}  // namespace testutil

#endif
