// The server guarding itself, end to end: against more connections than
// it serves at once, against a lack of descriptors, against standard
// streams that are closed at start or close while it runs, against a
// signal mask it inherits, and against children's log lines that would
// mix. Every test runs the tavrin program and talks to it over 127.0.0.1.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e_support.h"

using e2e::connectTo;
using e2e::sendText;

namespace {

const std::string kDogBarks = "genf\t((pred barks) (tense pres) (subj ((pred dog))))\n";
const std::string kDogBarksReply = "res\tthe dog barks\n";

// Generous waits: a loaded machine or a sanitizer build is slow, a broken
// server never answers at all.
const int kWaitSeconds = 20;

// The number of child processes of pid, running or ended and not reaped.
int childrenOf(pid_t pid) {
  int children = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::string stat = e2e::readFile(std::string("/proc/") + e->d_name + "/stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    if (std::strtol(stat.c_str() + close + 4, nullptr, 10) == pid) ++children;
  }
  closedir(proc);
  return children;
}

// Counts the children of pid from a thread of its own, as often as it
// can, and keeps the most it has seen.
class ChildWatch {
 public:
  explicit ChildWatch(pid_t pid)
      : thread_([this, pid] {
          while (!stopping_) most_ = std::max(most_.load(), childrenOf(pid));
        }) {}
  ~ChildWatch() { stop(); }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int most() const { return most_; }

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<int> most_{0};
  std::thread thread_;
};

// A server started in the background in dir, on a free port, with its
// standard output and error in files of dir. It inherits no other
// descriptor and gets SIGPIPE with its default effect whatever the test
// does with it; `arrange`, run in the forked child just before the
// program starts, may change its standard streams and limits.
struct LaunchedServer {
  pid_t pid = -1;
  int port = e2e::freePort();
  std::string outPath, errPath;
  LaunchedServer(const std::string& dir, const std::function<void()>& arrange = {})
      : outPath(dir + "/server.out"), errPath(dir + "/server.err") {
    pid = fork();
    if (pid == 0) {
      dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (arrange) arrange();
      close_range(3, ~0U, 0);
      signal(SIGPIPE, SIG_DFL);
      e2e::execBinary({"-f", "test.ini", "-sp", std::to_string(port)}, dir);
    }
  }
  ~LaunchedServer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  LaunchedServer(const LaunchedServer&) = delete;
  LaunchedServer& operator=(const LaunchedServer&) = delete;
  std::string errors() const { return e2e::readFile(errPath); }
  // False once the server has ended (it is then reaped).
  bool running() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
    return pid > 0;
  }
};

// The descriptors open in a process.
std::vector<int> descriptorsOf(pid_t pid) {
  std::vector<int> fds;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return fds;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') fds.push_back(std::atoi(e->d_name));
  closedir(d);
  std::sort(fds.begin(), fds.end());
  return fds;
}

bool isSocket(pid_t pid, int fd) {
  char target[256];
  const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n > 7 && std::strncmp(target, "socket:", 7) == 0;
}

// The processor time a process has used so far, user and system, in
// seconds.
double processorTime(pid_t pid) {
  std::string stat = e2e::readFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // After the name: state, then fields 4 to 13; utime and stime are 14
  // and 15.
  std::istringstream fields(stat.substr(close + 2));
  std::string skipped;
  for (int i = 3; i <= 13; ++i) fields >> skipped;
  long user = 0, system = 0;
  fields >> user >> system;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// What descriptor fd of a process is open on, and for what: "/dev/null
// for reading", say; "closed" when it is not open.
std::string openedAs(pid_t pid, int fd) {
  const std::string name = std::to_string(pid) + "/fd/" + std::to_string(fd);
  char target[256];
  const ssize_t n = readlink(("/proc/" + name).c_str(), target, sizeof target - 1);
  if (n <= 0) return "closed";
  std::istringstream info(
      e2e::readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd)));
  std::string field;
  int flags = -1;
  while (info >> field)
    if (field == "flags:") info >> std::oct >> flags;
  const char* access = (flags & O_ACCMODE) == O_RDONLY   ? "reading"
                       : (flags & O_ACCMODE) == O_WRONLY ? "writing"
                                                         : "reading and writing";
  return std::string(target, static_cast<std::size_t>(n)) + " for " + access;
}

// How many times the line occurs in the text.
int occurrences(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos;
       at = text.find(line, at + line.size()))
    ++n;
  return n;
}

std::string repeated(const std::string& line, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += line;
  return all;
}

// Sends the request on a new connection and returns the reply, with how
// the connection ended.
e2e::Reply ask(int port, const std::string& request) {
  int fd = connectTo(port, kWaitSeconds);
  if (fd < 0) return e2e::Reply();
  sendText(fd, request);
  e2e::Reply r = e2e::receiveReply(fd);
  close(fd);
  return r;
}

}  // namespace

// The server serves at most 256 connections at once. Beyond that a
// connection waits in the listen queue, without being refused or reset,
// and is served once another one has ended.
TEST(ServerGuards, ServesAtMost256ConnectionsAtOnce) {
  const int cap = 256;
  std::string d = e2e::project("gcap");
  e2e::Server s({"-f", "test.ini"}, d);
  ASSERT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply);
  ChildWatch watch(s.pid);

  // Idle clients, each holding a connection the server has accepted.
  std::vector<int> idle;
  for (int i = 0; i < cap; ++i) {
    idle.push_back(connectTo(s.port, kWaitSeconds));
    ASSERT_GE(idle.back(), 0) << i;
  }
  ASSERT_TRUE(e2e::eventually([&] { return childrenOf(s.pid) == cap; }))
      << childrenOf(s.pid) << " children";

  // One more, with its whole request: it waits.
  int waiting = connectTo(s.port, kWaitSeconds);
  ASSERT_GE(waiting, 0);
  ASSERT_TRUE(sendText(waiting, kDogBarks));
  pollfd p{waiting, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 1000), 0) << "served beyond the cap";
  EXPECT_EQ(childrenOf(s.pid), cap);

  // An idle client leaves: the waiting one is served.
  close(idle.back());
  idle.pop_back();
  e2e::Reply r = e2e::receiveReply(waiting);
  close(waiting);
  EXPECT_EQ(r.text, kDogBarksReply);
  EXPECT_STREQ(e2e::endName(r.end), "closed");

  for (int fd : idle) close(fd);
  EXPECT_TRUE(e2e::eventually([&] { return childrenOf(s.pid) == 0; }));
  watch.stop();
  EXPECT_LE(watch.most(), cap);
  EXPECT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply);
}

// When accept fails for want of descriptors, the server says so and waits
// a little before it tries again, instead of spinning: a few lines a
// second, next to no processor time. Once descriptors are free again the
// waiting client is served.
TEST(ServerGuards, AcceptWaitsWhileDescriptorsLack) {
  std::string d = e2e::project("gnofile");
  LaunchedServer s(d);
  ASSERT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply);

  // No descriptor left for a connection: the limit is what is open once
  // the connection served is closed (the standard streams and the
  // listening socket, with no gap).
  std::vector<int> open;
  ASSERT_TRUE(e2e::eventually([&] {
    open = descriptorsOf(s.pid);
    const auto sockets =
        std::count_if(open.begin(), open.end(), [&](int fd) { return isSocket(s.pid, fd); });
    return sockets == 1 && open.back() + 1 == static_cast<int>(open.size());
  })) << open.size() << " descriptors";
  rlimit before;
  ASSERT_EQ(prlimit(s.pid, RLIMIT_NOFILE, nullptr, &before), 0);
  rlimit full{open.size(), before.rlim_max};
  ASSERT_EQ(prlimit(s.pid, RLIMIT_NOFILE, &full, nullptr), 0);
  // An accept already waiting holds the descriptor it will hand out, so
  // the first connection after the limit was lowered still gets in: a
  // client that connects and leaves at once takes it. The accept after it
  // fails.
  const std::string line = "accept: Too many open files\n";
  close(connectTo(s.port, kWaitSeconds));
  ASSERT_TRUE(e2e::eventually([&] { return occurrences(s.errors(), line) > 0; }));

  const double startTime = processorTime(s.pid);
  const int startLines = occurrences(s.errors(), line);
  int client = connectTo(s.port, kWaitSeconds);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(sendText(client, kDogBarks));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double usedTime = processorTime(s.pid) - startTime;
  const std::string errors = s.errors();
  const int lines = occurrences(errors, line) - startLines;
  pollfd p{client, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "answered without a descriptor";

  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 60);
  EXPECT_EQ(errors, repeated(line, occurrences(errors, line)))
      << "only failed accepts are reported";
  EXPECT_LT(usedTime, 0.5) << "seconds of processor time in 2 seconds";

  ASSERT_EQ(prlimit(s.pid, RLIMIT_NOFILE, &before, nullptr), 0);
  e2e::Reply r = e2e::receiveReply(client);
  close(client);
  EXPECT_EQ(r.text, kDogBarksReply);
  EXPECT_STREQ(e2e::endName(r.end), "closed");
}

// A server started with one of its standard streams closed: the stream is
// opened on /dev/null before anything else is opened, so the listening
// socket does not take its place (where the server's log would then go),
// and the server keeps answering.
TEST(ServerGuards, ClosedStandardStreamsAreOpenedOnDevNull) {
  const struct {
    int stream;
    const char* openedAs;
  } cases[] = {
      {0, "/dev/null for reading"},
      {1, "/dev/null for writing"},
      {2, "/dev/null for writing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stream " + std::to_string(c.stream));
    std::string d = e2e::project("gclosed" + std::to_string(c.stream));
    LaunchedServer s(d, [&] { close(c.stream); });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply) << i;
    ASSERT_TRUE(s.running());
    EXPECT_EQ(openedAs(s.pid, c.stream), c.openedAs);
  }
}

// Standard streams are opened on /dev/null in every mode: here the
// interactive mode, started with its standard output closed. What it
// writes there is lost, which it reports at its end.
TEST(StandardStreams, InteractiveModeStartedWithOutputClosed) {
  std::string d = e2e::project("gclosedinteractive");
  int in[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(err[1], 2);
    close_range(3, ~0U, 0);
    close(1);
    signal(SIGPIPE, SIG_DFL);
    e2e::execBinary({"-f", "test.ini", "-i"}, d);
  }
  close(in[0]);
  close(err[1]);
  // A command that writes to standard error: once its line is there, the
  // program is in its command loop.
  const std::string command = "load nothere\n";
  ASSERT_EQ(write(in[1], command.data(), command.size()),
            static_cast<ssize_t>(command.size()));
  std::string errors;
  auto readErrors = [&] {
    pollfd p{err[0], POLLIN, 0};
    char buffer[256];
    ssize_t n = 0;
    if (poll(&p, 1, 0) == 1 && (n = read(err[0], buffer, sizeof buffer)) > 0)
      errors.append(buffer, static_cast<std::size_t>(n));
  };
  const std::string line =
      "Cannot open the grammar file nothere.gra: No such file or directory\n";
  EXPECT_TRUE(e2e::eventually([&] {
    readErrors();
    return errors.find(line) != std::string::npos;
  })) << errors;
  EXPECT_EQ(openedAs(pid, 1), "/dev/null for writing");

  // The end of the input ends the program, which names the lost output.
  close(in[1]);
  int status = -1;
  EXPECT_TRUE(e2e::eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  readErrors();
  close(err[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(errors, line + "Cannot write the standard output: Bad file descriptor\n");
}

// A server whose log is a pipe keeps answering once the pipe's reader has
// gone: it loses its log, not its service.
TEST(ServerGuards, KeepsServingWhenItsLogCloses) {
  std::string d = e2e::project("glogcloses");
  int log[2];
  ASSERT_EQ(pipe(log), 0);
  LaunchedServer s(d, [&] { dup2(log[1], 1); });
  close(log[1]);
  std::string out;
  const std::string running = "Running server on port " + std::to_string(s.port) + "... \n";
  ASSERT_TRUE(e2e::eventually([&] {
    pollfd p{log[0], POLLIN, 0};
    char buffer[256];
    ssize_t n = 0;
    if (poll(&p, 1, 0) == 1 && (n = read(log[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    return out.find(running) != std::string::npos;
  })) << out;
  EXPECT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply);
  close(log[0]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply) << i;
  EXPECT_TRUE(s.running());
}

// A server whose log is a pipe without a reader from the start (tavrin
// ... -sp 7777 | head -1, once head has gone): the loading writes to it
// first, and loses only the log. Standard error may go with it (2>&1).
TEST(ServerGuards, StartsWhenItsLogIsClosedBeforeItLoads) {
  const struct {
    const char* what;
    bool errorsToo;
  } cases[] = {
      {"standard output", false},
      {"standard output and error", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = e2e::project("glogclosedearly");
    int log[2];
    ASSERT_EQ(pipe(log), 0);
    close(log[0]);
    LaunchedServer s(d, [&] {
      dup2(log[1], 1);
      if (c.errorsToo) dup2(log[1], 2);
    });
    close(log[1]);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply) << i;
    EXPECT_TRUE(s.running());
    if (!c.errorsToo) {
      EXPECT_EQ(s.errors(), "");
    }
  }
}

// A server started with SIGCHLD blocked (a signal mask survives exec)
// still reaps its children: more connections in turn than it serves at
// once are all served, and no child is left unreaped.
TEST(ServerGuards, ReapsItsChildrenWhenStartedWithSigchldBlocked) {
  std::string d = e2e::project("gsigchld");
  LaunchedServer s(d, [] {
    sigset_t childEnds;
    sigemptyset(&childEnds);
    sigaddset(&childEnds, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnds, nullptr);
  });
  for (int i = 0; i < 300; ++i) ASSERT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply) << i;
  EXPECT_TRUE(e2e::eventually([&] { return childrenOf(s.pid) == 0; }))
      << childrenOf(s.pid) << " children";
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.errors(), "");
}

namespace {

// The records that arrived at one end of a SOCK_SEQPACKET socket pair, in
// order: each is what one write put in at the other end.
std::vector<std::string> writesReceived(int fd) {
  std::vector<std::string> records;
  std::vector<char> buffer(1 << 20);
  for (ssize_t n; (n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0;)
    records.emplace_back(buffer.data(), static_cast<std::size_t>(n));
  return records;
}

std::string joined(const std::vector<std::string>& writes) {
  std::string all;
  for (const std::string& w : writes) all += w;
  return all;
}

// Whether a write holds whole lines only, and fits in PIPE_BUF bytes
// unless it is a single line.
bool wholeLines(const std::string& write) {
  if (write.empty() || write.back() != '\n') return false;
  return write.size() <= PIPE_BUF || write.find('\n') == write.size() - 1;
}

}  // namespace

// Every line the server and its children write goes out within one
// write, so that on a log that children running at once share, their
// lines never mix. Standard output and error are sockets here that keep
// each write a record of its own.
TEST(ServerGuards, WritesItsLogInWholeLines) {
  std::string d = e2e::project("gwholelines", "genlang ENG\nloadlex test\nload test\nload bad\n");
  e2e::writeFile(d + "/bad.gra", "(<A> ==> (a) (x1 = ))\n");
  int out[2], err[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, err), 0);
  LaunchedServer s(d, [&] {
    dup2(out[1], 1);
    dup2(err[1], 2);
  });
  close(out[1]);
  close(err[1]);
  // A request read with a lexical error and one with a syntax error.
  const std::string requests[] = {
      "genf\t((pred barks) (tense pres) (subj ((pred dog))))\n",
      "genf\t((pred barks) (x **\n",
      "genf\t((pred barks) ) ) (tense pres)\n",
  };
  const std::string replies[] = {
      kDogBarksReply,
      "err\tNothing generated.\n",
      "err\tNothing generated.\n",
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(s.port, requests[i]).text, replies[i]) << i;

  std::string expectedOut =
      "Setting generation langauge to ENG\n"
      "Loading test.lex\n"
      "Loading test.gra\n"
      "Loading bad.gra\n"
      "Running server on port " + std::to_string(s.port) + "... \n";
  for (const std::string& request : requests) {
    const std::string text = request.substr(5);
    expectedOut +=
        "server: got connection from 127.0.0.1\n"
        "In child\n"
        "Buffer " + request + "\n"
        "Found newline.  Should be done now\n"
        "Attempting Generation on " + text + "\n"
        "Setting grammar in generate from fstructs\n"
        "Set return string\n"
        "Setting mode to fork\n"
        "Running fstructs\n"
        "Starting fstruct processing\n";
  }
  const std::vector<std::string> outWrites = writesReceived(out[0]);
  const std::vector<std::string> errWrites = writesReceived(err[0]);
  close(out[0]);
  close(err[0]);
  EXPECT_EQ(joined(outWrites), expectedOut);
  EXPECT_EQ(joined(errWrites),
            "line 1:20: unexpected token: )\n"
            "line 2:1: expecting RPAREN, found ''\n"
            "2 errors in the grammar file bad.gra\n"
            "line 1:18: unexpected char: '*'\n"
            "line 1:17: expecting EOF, found ')'\n");
  for (const std::string& w : outWrites) EXPECT_TRUE(wholeLines(w)) << "[" << w << "]";
  for (const std::string& w : errWrites) EXPECT_TRUE(wholeLines(w)) << "[" << w << "]";
}
