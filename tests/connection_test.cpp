// A server connection's receive and drain, over a local socket pair: the
// test plays the client on one end, the functions serve the other. The
// deadlines are a few hundred milliseconds, so the tests run at once; the
// clients give up after guard times, so that a function that ignores its
// deadline fails a test instead of hanging it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <sstream>
#include <string>
#include <thread>

#include "app/connection.h"
#include "socket_support.h"

using sockettest::sendText;

namespace {

typedef std::chrono::steady_clock Clock;

const auto kDeadline = std::chrono::milliseconds(300);
// Far beyond any deadline of these tests.
const auto kGuard = std::chrono::seconds(8);

// A connected pair of stream sockets; the server's end is closed by
// drainAndClose when a test hands it over. A send or receive of the test
// that waits for longer than the guard time fails instead of hanging.
struct Pair {
  int server = -1;
  int client = -1;
  Pair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    server = fds[0];
    client = fds[1];
    const timeval guard{std::chrono::seconds(kGuard).count(), 0};
    for (int fd : fds) {
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    }
  }
  ~Pair() {
    if (server >= 0) close(server);
    if (client >= 0) close(client);
  }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;
  int handOverServer() {
    int fd = server;
    server = -1;
    return fd;
  }
};

// What the peer sent until the end of its data, and whether that end was
// its close (and not a failed or timed-out receive).
struct Received {
  std::string text;
  bool closed = false;
};

Received receiveToEnd(int fd) {
  Received r;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
    r.text.append(buffer, static_cast<std::size_t>(n));
  r.closed = n == 0;
  return r;
}

// A client that sends one byte every few milliseconds, from a thread of
// its own, until it is told to stop, a send fails (the server has closed
// its end) or the guard time has passed; then it ends its sending side,
// so that a server still reading sees the end of the connection.
class Trickle {
 public:
  explicit Trickle(int fd) : thread_([this, fd] { run(fd); }) {}
  ~Trickle() { stop(); }
  Trickle(const Trickle&) = delete;
  Trickle& operator=(const Trickle&) = delete;

  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The server closed the connection while the client was still sending.
  bool cutOff() const { return cutOff_; }
  // The client stopped only because the guard time had passed.
  bool gaveUp() const { return gaveUp_; }
  std::size_t sent() const { return sent_; }

 private:
  void run(int fd) {
    const auto guard = Clock::now() + kGuard;
    while (!stopping_) {
      if (Clock::now() > guard) {
        gaveUp_ = true;
        shutdown(fd, SHUT_WR);
        return;
      }
      if (!sendText(fd, "x")) {
        cutOff_ = true;
        return;
      }
      ++sent_;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::atomic<bool> stopping_{false};
  std::atomic<bool> cutOff_{false};
  std::atomic<bool> gaveUp_{false};
  std::atomic<std::size_t> sent_{0};
  std::thread thread_;
};

}  // namespace

// Requests that are all there when the receive starts: a request ends
// with the chunk that holds its first newline (text after the newline in
// that chunk included), or with the end of the connection; a chunk counts
// up to its first NUL byte.
TEST(ReceiveRequest, EndsAtTheFirstNewlineOrTheEnd) {
  const std::string longLine = "genf\t" + std::string(3000, 'a') + "\n";
  struct Case {
    const char* name;
    std::string sent;
    bool clientCloses;
    std::string request;
    std::string log;
  } cases[] = {
      {"one line", "genf\t((a b))\n", false, "genf\t((a b))\n",
       "Buffer genf\t((a b))\n\nFound newline.  Should be done now\n"},
      {"text after the newline", "genf\t((a b)\n (c d))", false, "genf\t((a b)\n (c d))",
       "Buffer genf\t((a b)\n (c d))\nFound newline.  Should be done now\n"},
      {"two chunks", longLine, false, longLine,
       "Buffer " + longLine.substr(0, 2048) + "\nBuffer " + longLine.substr(2048) +
           "\nFound newline.  Should be done now\n"},
      {"closed without a newline", "genf\t((a b))", true, "genf\t((a b))",
       "Buffer genf\t((a b))\n"},
      {"a NUL byte", std::string("genf\t((a\0 b))\n", 14), false, "genf\t((a",
       "Buffer genf\t((a\nFound newline.  Should be done now\n"},
      {"closed at once", "", true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    ASSERT_TRUE(sendText(p.client, c.sent));
    if (c.clientCloses) shutdown(p.client, SHUT_WR);
    std::ostringstream log;
    EXPECT_EQ(receiveRequest(p.server, Clock::now() + kGuard, log), c.request);
    EXPECT_EQ(log.str(), c.log);
  }
}

// A request without a newline stops at maxRequestBytes, whatever its
// bytes: exactly that many are read, and the rest is left unread.
TEST(ReceiveRequest, StopsAtTheLimit) {
  const std::size_t total = maxRequestBytes + maxRequestBytes / 2;
  struct Case {
    const char* name;
    char filler;
    std::string request;
  } cases[] = {
      {"text", 'x', std::string(maxRequestBytes, 'x')},
      {"NUL bytes", '\0', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    // More than the socket holds: the client sends from a thread, then
    // closes, so that the rest can be read to its end.
    std::thread client([&] {
      sendText(p.client, std::string(total, c.filler));
      shutdown(p.client, SHUT_WR);
    });
    std::ostringstream log;
    const std::string request = receiveRequest(p.server, Clock::now() + kGuard, log);
    const std::size_t rest = receiveToEnd(p.server).text.size();
    client.join();
    EXPECT_TRUE(request == c.request) << "a request of " << request.size() << " bytes";
    EXPECT_EQ(rest, total - maxRequestBytes);
  }
}

// The time for a request counts from the start of the receive, however
// the bytes arrive: a client that trickles them in is cut off at the
// deadline, and the request is what arrived until then.
TEST(ReceiveRequest, EndsAtTheDeadlineHoweverTheBytesArrive) {
  for (bool trickling : {false, true}) {
    SCOPED_TRACE(trickling ? "a byte every 5 ms" : "silent");
    Pair p;
    const Deadline deadline = Clock::now() + kDeadline;
    std::ostringstream log;
    std::string request;
    std::size_t sent = 0;
    bool gaveUp = false;
    if (trickling) {
      Trickle client(p.client);
      request = receiveRequest(p.server, deadline, log);
      gaveUp = client.gaveUp();
      client.stop();
      sent = client.sent();
    } else {
      request = receiveRequest(p.server, deadline, log);
    }
    EXPECT_GE(Clock::now(), deadline);
    EXPECT_FALSE(gaveUp) << "the receive outlasted the client's guard time";
    EXPECT_EQ(request, std::string(request.size(), 'x'));
    EXPECT_LE(request.size(), sent);
    if (trickling) EXPECT_GT(request.size(), 0u);
    else EXPECT_EQ(request, "");
  }
}

// After the reply the client sees the end of the data at once; what it
// still sends is read and dropped, and the drain ends when it closes.
TEST(DrainAndClose, EndsWhenTheClientCloses) {
  Pair p;
  ASSERT_TRUE(sendText(p.server, "res\tthe dog barks\n"));
  const Deadline deadline = Clock::now() + kGuard;
  std::thread drain(
      [server = p.handOverServer(), deadline] { drainAndClose(server, deadline); });
  const Received reply = receiveToEnd(p.client);
  EXPECT_EQ(reply.text, "res\tthe dog barks\n");
  EXPECT_TRUE(reply.closed);
  // Far more than the socket holds: only a drain that reads lets it in.
  EXPECT_TRUE(sendText(p.client, std::string(4 << 20, 'x')));
  close(p.client);
  p.client = -1;
  drain.join();
  EXPECT_LT(Clock::now(), deadline) << "the drain waited for its deadline";
}

// A client that goes on sending after the reply is cut off once the
// drain's deadline has passed, however often it sends, and not before.
TEST(DrainAndClose, CutsOffAClientThatNeverStopsSending) {
  Pair p;
  ASSERT_TRUE(sendText(p.server, "res\tthe dog barks\n"));
  const Deadline deadline = Clock::now() + kDeadline;
  std::thread drain(
      [server = p.handOverServer(), deadline] { drainAndClose(server, deadline); });
  // The reply, and then the end of the data: the client sees the close.
  const Received reply = receiveToEnd(p.client);
  EXPECT_EQ(reply.text, "res\tthe dog barks\n");
  EXPECT_TRUE(reply.closed);
  {
    Trickle client(p.client);
    drain.join();
    EXPECT_GE(Clock::now(), deadline);
    // The client's next send finds the connection closed.
    while (!client.cutOff() && !client.gaveUp())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(client.cutOff());
  }
}
