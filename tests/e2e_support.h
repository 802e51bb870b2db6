// End-to-end helpers: run the tavrin binary as a user would, and talk to
// its server over 127.0.0.1.
#ifndef TESTS_E2E_SUPPORT_H
#define TESTS_E2E_SUPPORT_H

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "socket_support.h"

namespace e2e {

struct Result {
  int status = -1;  // exit status, or -1 when killed
  int signal = 0;   // the signal that killed it
  std::string out;
  std::string err;
};

// The status and signal of a process that waitpid reported.
inline void setStatus(Result& r, int waited) {
  r.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  r.signal = WIFSIGNALED(waited) ? WTERMSIG(waited) : 0;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path.c_str(), std::ios::binary);
  out << text;
}

// Makes a socket file at path: a file that passes a check of its kind and
// permissions (it is no directory, and may be read and written) but that
// no one can open.
inline bool makeSocketFile(const std::string& path) {
  sockaddr_un a;
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  std::strcpy(a.sun_path, path.c_str());
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool made = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return made;
}

// The folders the running test has made; each is removed with all it
// holds when the test ends, whether it passed or failed.
inline std::vector<std::string>& foldersOfTheTest() {
  static std::vector<std::string> folders;
  return folders;
}

inline void removeFolder(const std::string& folder) {
  nftw(folder.c_str(),
       [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
       FTW_DEPTH | FTW_PHYS);
}

class FolderRemoval : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& folder : foldersOfTheTest()) removeFolder(folder);
    foldersOfTheTest().clear();
  }
};

// Set up once per test program, before its tests run.
inline const bool folderRemovalSetUp = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FolderRemoval);
  return true;
}();

// A fresh directory for one test, removed when the test ends.
inline std::string tempDir(const std::string& name) {
  std::string d = std::string(::testing::TempDir()) + "tavrin_" + name + "_" +
                  std::to_string(getpid());
  mkdir(d.c_str(), 0700);
  std::vector<std::string>& made = foldersOfTheTest();
  if (std::find(made.begin(), made.end(), d) == made.end()) made.push_back(d);
  return d;
}

// In a forked child: moves to dir and runs the binary with the
// arguments; never returns (126: no such directory, 127: no binary).
[[noreturn]] inline void execBinary(const std::vector<std::string>& args,
                                    const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  std::string bin = TAVRIN_BINARY;
  argv.push_back(const_cast<char*>(bin.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(bin.c_str(), argv.data());
  _exit(127);
}

// Runs the binary with the arguments in dir, feeding stdin; kills it after
// timeoutSeconds. With a fileLimit, the program starts with standard
// input, output and error as its only open files, and may have at most
// fileLimit open at once. With an addressSpaceLimit, the program's memory
// may not grow past that many bytes.
inline Result run(const std::vector<std::string>& args,
                  const std::string& input = "", const std::string& dir = ".",
                  int timeoutSeconds = 60, int fileLimit = 0,
                  rlim_t addressSpaceLimit = 0) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return Result();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    if (fileLimit > 0) {
      close_range(3, ~0U, 0);
      rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    if (addressSpaceLimit > 0) {
      rlimit limit{addressSpaceLimit, addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    execBinary(args, dir);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  Result r;
  bool inOpen = true;
  if (input.empty()) {
    close(in[1]);
    inOpen = false;
  }
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(timeoutSeconds);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3];
    int nf = 0;
    if (outOpen) fds[nf++] = pollfd{out[0], POLLIN, 0};
    if (errOpen) fds[nf++] = pollfd{err[0], POLLIN, 0};
    if (inOpen) fds[nf++] = pollfd{in[1], POLLOUT, 0};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, nf, left) < 0 && errno != EINTR) break;
    for (int k = 0; k < nf; ++k) {
      if (!fds[k].revents) continue;
      if (fds[k].fd == in[1]) {
        ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 || written == input.size()) {
          close(in[1]);
          inOpen = false;
        }
        continue;
      }
      char buf[4096];
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        if (fds[k].fd == out[0]) outOpen = false;
        else errOpen = false;
        continue;
      }
      (fds[k].fd == out[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
    }
  }
  if (inOpen) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  setStatus(r, status);
  return r;
}

// Runs the binary in dir with `output` as its standard output (a file
// opened for it, or a pipe; closed when it is -1) and standard input
// empty; what it writes on standard error is returned.
inline Result runWithOutput(const std::vector<std::string>& args, int output,
                            const std::string& dir = ".") {
  int err[2];
  if (pipe(err)) return Result();
  pid_t pid = fork();
  if (pid == 0) {
    // As a shell starts it: a closed pipe ends it.
    signal(SIGPIPE, SIG_DFL);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(err[1], 2);
    if (output >= 0) {
      dup2(output, 1);
    } else {
      close(1);
    }
    close_range(3, ~0U, 0);
    execBinary(args, dir);
  }
  close(err[1]);
  Result r;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
    r.err.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  setStatus(r, status);
  return r;
}

// The binary run in dir with its standard input kept open: the test
// writes to it piece by piece and waits for what the program writes back.
class Session {
 public:
  Session(const std::vector<std::string>& args, const std::string& dir) {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execBinary(args, dir);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    closeInput();
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads standard output until it holds `text`; false when the output
  // ends first, or nothing shows within the guard time (a program that
  // waits for more input would otherwise hang the test).
  bool waitFor(const std::string& text, int guardSeconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (out.find(text) == std::string::npos) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      int r = poll(&p, 1, left);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      char buf[4096];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  // Waits, with standard input still open, for the program to end: reads
  // its output to the end and returns its exit status; -2 when it is
  // still running after the guard time (a program waiting for more
  // input), -1 when killed.
  int endsWithInputOpen(int guardSeconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    for (;;) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0) return -2;
      pollfd p{out_, POLLIN, 0};
      int r = poll(&p, 1, left);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return -2;
      char buf[4096];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Closes standard input, reads the rest of the output and returns the
  // exit status (-1 when killed).
  int finish() {
    closeInput();
    char buf[4096];
    for (ssize_t n; (n = read(out_, buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string out;  // standard output so far

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
};

// A small grammar and lexicon for the end-to-end tests: "the dog barks",
// "the cat sleeps"; the verb phrase needs the tense PRES.
inline const char* testGrammar() {
  return "(<START> ==> (<S>) (x1 = x0))\n"
         "(<S> ==> (<NP> <VP>) ((x1 = (x0 subj)) (x2 = x0)))\n"
         "(<NP> ==> (\"the\" <N>) (x2 = x0))\n"
         "(<N> ==> (%) ((x1 <= (get-lex (x0 pred) n)) ((x1 value) <= (x1 form))))\n"
         "(<VP> ==> (%) (((x0 tense) =c pres) (x1 <= (get-lex (x0 pred) v))\n"
         "               ((x1 value) <= (x1 form))))\n";
}
inline const char* testLexicon() {
  return "(dog ((cat n) (form \"dog\")))\n"
         "(cat ((cat n) (form \"cat\")))\n"
         "(barks ((cat v) (form \"barks\")))\n"
         "(sleeps ((cat v) (form \"sleeps\")))\n";
}

// A fresh directory holding test.gra, test.lex and test.ini (which loads
// both into the lexicon of ENG, unless another text is given).
inline std::string project(const std::string& name,
                           const std::string& ini =
                               "genlang ENG\nloadlex test\nload test\n") {
  std::string d = tempDir(name);
  writeFile(d + "/test.gra", testGrammar());
  writeFile(d + "/test.lex", testLexicon());
  writeFile(d + "/test.ini", ini);
  return d;
}

// Polls until the condition holds, for at most the given time: generous,
// since a loaded machine or a sanitizer build is slow.
inline bool eventually(const std::function<bool()>& condition, int seconds = 20) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A connected TCP client socket to 127.0.0.1:port, or -1.
inline int connectTo(int port, int timeoutSeconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      timeval tv{timeoutSeconds, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      return fd;
    }
    close(fd);
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

using sockettest::sendText;

// Everything until the server closes the connection.
inline std::string receiveAll(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

// How a connection ended, seen from the client.
enum class End { closed, reset, timeout, error };

inline const char* endName(End e) {
  switch (e) {
    case End::closed: return "closed";
    case End::reset: return "reset";
    case End::timeout: return "timed out";
    default: return "failed";
  }
}

struct Reply {
  std::string text;
  End end = End::error;
};

// Everything the server sends until it closes the connection (or resets
// it, or stays silent for the receive timeout), and how it ended.
inline Reply receiveReply(int fd) {
  Reply r;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      r.text.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) r.end = End::closed;
    else if (errno == EINTR) continue;
    else if (errno == ECONNRESET) r.end = End::reset;
    else if (errno == EAGAIN || errno == EWOULDBLOCK) r.end = End::timeout;
    else r.end = End::error;
    return r;
  }
}

// A free loopback port (bound and released).
inline int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// A server process started in the background; its standard output and
// standard error go to files in dir.
struct Server {
  pid_t pid = -1;
  int port = 0;
  std::string outPath, errPath;
  Server(const std::vector<std::string>& args, const std::string& dir)
      : Server(args, dir, freePort(), "") {}
  // The server on `port`, given to "-sp" as `portText` (when empty, the
  // port's decimal digits).
  Server(const std::vector<std::string>& args, const std::string& dir, int port,
         const std::string& portText)
      : port(port) {
    outPath = dir + "/server.out";
    errPath = dir + "/server.err";
    pid = fork();
    if (pid == 0) {
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      std::vector<std::string> all(args);
      all.push_back("-sp");
      all.push_back(portText.empty() ? std::to_string(port) : portText);
      execBinary(all, dir);
    }
  }
  std::string output() const { return readFile(outPath); }
  std::string errors() const { return readFile(errPath); }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace e2e

#endif
