// The server under load and faults: bursts of clients connecting at once,
// then many concurrent clients on 127.0.0.1 mixing good requests with
// split, broken, oversized, idle, abandoned and reset connections. Every reply is checked exactly; afterwards the server
// still answers, has no children left (running or zombie) and holds the
// same descriptors as before the load.
#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "e2e_support.h"

using e2e::End;
using e2e::Reply;
using e2e::receiveReply;
using e2e::writeFile;

namespace {

const char* kGrammar =
    "(<START> ==> (<S>) (x1 = x0))\n"
    "(<S> ==> (<NP> <VP>) ((x1 = (x0 subj)) (x2 = x0)))\n"
    "(<NP> ==> (\"the\" <N>) (x2 = x0))\n"
    "(<N> ==> (%) ((x1 <= (get-lex (x0 pred) n)) ((x1 value) <= (x1 form))))\n"
    "(<VP> ==> (%) (((x0 tense) =c pres) (x1 <= (get-lex (x0 pred) v))\n"
    "               ((x1 value) <= (x1 form))))\n";
const char* kLexicon =
    "(dog ((cat n) (form \"dog\")))\n"
    "(cat ((cat n) (form \"cat\")))\n"
    "(barks ((cat v) (form \"barks\")))\n"
    "(sleeps ((cat v) (form \"sleeps\")))\n";

const std::string kDogBarks = "((pred barks) (tense pres) (subj ((pred dog))))";
const std::string kCatSleeps = "((pred sleeps) (tense pres) (subj ((pred cat))))";
const std::string kDogSleeps = "((pred sleeps) (tense pres) (subj ((pred dog))))";
const std::string kCatBarks = "((pred barks) (tense pres) (subj ((pred cat))))";
const std::string kPast = "((pred slept) (tense past) (subj ((pred cat))))";
const std::string kNothing = "err\tNothing generated.\n";

// The server stops receiving a request at this many bytes.
const std::size_t kLimit = 1 << 20;

// Generous waits: a loaded machine or a sanitizer build is slow, a broken
// server never answers at all.
const int kWaitSeconds = 20;

std::string serverDir(const std::string& name) {
  std::string d = e2e::tempDir(name);
  writeFile(d + "/test.gra", kGrammar);
  writeFile(d + "/test.lex", kLexicon);
  writeFile(d + "/test.ini", "genlang ENG\nloadlex test\nload test\n");
  return d;
}

std::string show(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out.size() > 120 ? out.substr(0, 120) + "..." : out;
}

// Makes close() abort the connection with a reset.
void resetOnClose(int fd) {
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

// The descriptors a process holds: "fd -> target" lines.
std::vector<std::string> descriptors(pid_t pid) {
  std::vector<std::string> fds;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return fds;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char target[256];
    ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    target[n > 0 ? n : 0] = '\0';
    fds.push_back(std::string(e->d_name) + " -> " + target);
  }
  closedir(d);
  std::sort(fds.begin(), fds.end());
  return fds;
}

int sockets(const std::vector<std::string>& fds) {
  int n = 0;
  for (const std::string& f : fds)
    if (f.find("-> socket:") != std::string::npos) ++n;
  return n;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The children of pid, each with its process state letter.
std::vector<std::string> childrenOf(pid_t pid) {
  std::vector<std::string> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* e = readdir(proc)) {
    std::string stat = e2e::readFile(std::string("/proc/") + e->d_name + "/stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    char state = stat[close + 2];
    long ppid = std::strtol(stat.c_str() + close + 4, nullptr, 10);
    if (ppid == pid) children.push_back(std::string(e->d_name) + " " + state);
  }
  closedir(proc);
  return children;
}

// The largest buffer sizes the kernel may give a TCP socket.
std::size_t tcpBufferMax(const char* file) {
  std::istringstream in(e2e::readFile(file));
  std::size_t low = 0, normal = 0, high = 0;
  in >> low >> normal >> high;
  return high;
}

// One client's conversation. Returns a description of what went wrong, or
// an empty string.
struct Job {
  std::string name;
  std::function<std::string(int port)> run;
};

// Counts of what happened on the wire, for the server's log.
std::atomic<int> connections(0);  // connections the clients opened
std::atomic<int> served(0);       // of those, seen closed by the server

int connectClient(int port) {
  int fd = e2e::connectTo(port, kWaitSeconds);
  if (fd >= 0) ++connections;
  return fd;
}

std::string expectReply(const std::string& name, const Reply& got,
                        const std::string& want) {
  if (got.end == End::closed || !got.text.empty()) ++served;
  if (got.text == want && got.end == End::closed) return "";
  return name + ": got \"" + show(got.text) + "\" (" + e2e::endName(got.end) +
         "), want \"" + show(want) + "\" and the connection closed";
}

// Sends the pieces with short pauses between them (without delay on the
// client's side, so that they travel apart), half-closes when asked, and
// checks the reply.
Job exchange(const std::string& name, std::vector<std::string> pieces,
             const std::string& want, bool halfClose = false) {
  return Job{name, [=](int port) {
               int fd = connectClient(port);
               if (fd < 0) return name + ": cannot connect";
               int one = 1;
               setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
               for (std::size_t i = 0; i < pieces.size(); ++i) {
                 if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                 if (!e2e::sendText(fd, pieces[i])) {
                   std::string why = std::strerror(errno);
                   close(fd);
                   return name + ": send failed: " + why;
                 }
               }
               if (halfClose) shutdown(fd, SHUT_WR);
               Reply r = receiveReply(fd);
               close(fd);
               return expectReply(name, r, want);
             }};
}

// The text cut into pieces at random places.
std::vector<std::string> split(const std::string& text, std::mt19937& random,
                               std::size_t pieces) {
  std::vector<std::size_t> cuts;
  std::uniform_int_distribution<std::size_t> at(1, text.size() - 1);
  for (std::size_t i = 1; i < pieces; ++i) cuts.push_back(at(random));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t c : cuts) {
    out.push_back(text.substr(from, c - from));
    from = c;
  }
  out.push_back(text.substr(from));
  return out;
}

// Sends the request, then stops: either closes normally or resets the
// connection, without reading anything.
Job abandon(const std::string& name, const std::string& text, bool reset) {
  return Job{name, [=](int port) {
               int fd = connectClient(port);
               if (fd < 0) return name + ": cannot connect";
               if (!text.empty()) e2e::sendText(fd, text);
               if (reset) resetOnClose(fd);
               close(fd);
               return std::string();
             }};
}

// A request longer than the limit, with no newline, from a client that
// sends far more than the socket buffers hold before it reads: "genf\t",
// the f-structure, then filler bytes. The server must stop taking the
// request at the limit and answer from what it has, yet go on reading
// (and dropping) the rest, so that all of it can be sent and the reply
// still arrives.
Job flood(const std::string& name, char filler, const std::string& want) {
  return Job{name, [=](int port) {
               std::size_t buffers = tcpBufferMax("/proc/sys/net/ipv4/tcp_rmem") +
                                     tcpBufferMax("/proc/sys/net/ipv4/tcp_wmem");
               std::size_t total = std::max<std::size_t>(64 << 20, 4 * buffers);
               int fd = connectClient(port);
               if (fd < 0) return name + ": cannot connect";
               timeval tv{kWaitSeconds, 0};
               setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
               std::string head = "genf\t" + kDogBarks;
               if (!e2e::sendText(fd, head)) {
                 close(fd);
                 return name + ": send failed";
               }
               std::size_t sent = head.size();
               const std::string block(64 << 10, filler);
               while (sent < total) {
                 ssize_t n = send(fd, block.data(), block.size(), MSG_NOSIGNAL);
                 if (n <= 0) break;
                 sent += static_cast<std::size_t>(n);
               }
               Reply r = receiveReply(fd);
               close(fd);
               std::string problem = expectReply(name, r, want);
               if (sent < total)
                 problem += (problem.empty() ? "" : "\n") + name + ": sending stopped after " +
                            std::to_string(sent) + " of " + std::to_string(total) + " bytes";
               return problem;
             }};
}

// A request whose first 1 MiB is "genf\t", blanks and `end`, followed by
// `after`, sent at once.
Job atLimit(const std::string& name, const std::string& end, const std::string& after,
            const std::string& want) {
  return Job{name, [=](int port) {
               std::string text = "genf\t";
               text.append(kLimit - text.size() - end.size(), ' ');
               text += end + after;
               int fd = connectClient(port);
               if (fd < 0) return name + ": cannot connect";
               e2e::sendText(fd, text);  // may fail once the server has closed
               Reply r = receiveReply(fd);
               close(fd);
               return expectReply(name, r, want);
             }};
}

std::vector<Job> jobs() {
  std::vector<Job> all;
  std::mt19937 random(20240611);
  const std::pair<std::string, std::string> valid[] = {
      {kDogBarks, "res\tthe dog barks\n"},
      {kCatSleeps, "res\tthe cat sleeps\n"},
      {kDogSleeps, "res\tthe dog sleeps\n"},
      {kCatBarks, "res\tthe cat barks\n"},
  };
  for (int i = 0; i < 70; ++i) {
    const auto& v = valid[i % 4];
    all.push_back(exchange("valid " + std::to_string(i), {"genf\t" + v.first + "\n"},
                           v.second));
  }
  for (int i = 0; i < 40; ++i) {
    const auto& v = valid[i % 4];
    std::string text = "genf\t" + v.first + "\n";
    all.push_back(exchange("split " + std::to_string(i), split(text, random, 4 + i % 12),
                           v.second));
  }
  // The prefix itself arriving in pieces, and a request ended by a
  // half-close instead of a newline.
  all.push_back(exchange("split prefix", {"ge", "nf", "\t", kCatBarks, "\n"},
                         "res\tthe cat barks\n"));
  for (int i = 0; i < 6; ++i) {
    all.push_back(exchange("half-close " + std::to_string(i),
                           split("genf\t" + kDogSleeps, random, 3), "res\tthe dog sleeps\n",
                           true));
  }
  const std::pair<std::string, std::string> several[] = {
      {kDogBarks + kCatSleeps, "res\tthe dog barks\n"},
      {kPast + kCatSleeps + kDogBarks, "res\tthe cat sleeps\n"},
      {kPast + " " + kPast + " " + kCatBarks, "res\tthe cat barks\n"},
      {kDogSleeps + "\n" + kCatBarks, "res\tthe dog sleeps\n"},
  };
  for (int i = 0; i < 24; ++i) {
    const auto& s = several[i % 4];
    all.push_back(exchange("several " + std::to_string(i), {"genf\t" + s.first + "\n"},
                           s.second));
  }
  const std::string malformed[] = {
      "((",
      ")",
      "((pred %))",
      "\"unterminated",
      "((pred barks) (tense pr",
      "((a b) (c (d e)))",
      "\x01\x02garbage\xff",
      std::string("((pred barks) (tense\0 pres) (subj ((pred dog))))", 48),
      kPast,
      "",
  };
  for (int i = 0; i < 30; ++i) {
    all.push_back(exchange("malformed " + std::to_string(i),
                           {"genf\t" + malformed[i % 10] + "\n"}, kNothing));
  }
  const std::string badPrefix[] = {
      "GENF\t" + kDogBarks + "\n",
      "genf " + kDogBarks + "\n",
      "xgenf\t" + kDogBarks + "\n",
      " genf\t" + kDogBarks + "\n",
      "genf\n",
      "\n",
      std::string("\0genf\t", 6) + kDogBarks + "\n",
      std::string("genf\0\t", 6) + kDogBarks + "\n",
  };
  for (int i = 0; i < 24; ++i) {
    all.push_back(exchange("bad prefix " + std::to_string(i), {badPrefix[i % 8]}, ""));
  }
  all.push_back(exchange("bad prefix, half-close", {"genf"}, "", true));
  all.push_back(exchange("nothing, half-close", {}, "", true));
  for (int i = 0; i < 12; ++i) {
    std::string partial = "genf\t" + kDogBarks.substr(0, static_cast<std::size_t>(3 * i));
    all.push_back(abandon("close mid-request " + std::to_string(i), partial, false));
    all.push_back(abandon("reset mid-request " + std::to_string(i), partial, true));
  }
  for (int i = 0; i < 6; ++i) {
    all.push_back(abandon("close after request " + std::to_string(i),
                          "genf\t" + kCatSleeps + "\n", false));
    all.push_back(abandon("reset after request " + std::to_string(i),
                          "genf\t" + kCatSleeps + "\n", true));
    all.push_back(abandon("reset at once " + std::to_string(i), "", true));
  }
  // Oversized requests: only the first 1 MiB counts, whatever its bytes
  // are.
  all.push_back(flood("flood of blanks", ' ', "res\tthe dog barks\n"));
  all.push_back(flood("flood of NUL bytes", '\0', "res\tthe dog barks\n"));
  all.push_back(atLimit("newline as the last byte", kDogBarks + "\n", "",
                        "res\tthe dog barks\n"));
  all.push_back(atLimit("f-structure across the limit", "((pred barks) (tense pr",
                        "es) (subj ((pred dog))))\n", kNothing));
  std::shuffle(all.begin(), all.end(), random);
  return all;
}

// Runs the jobs from the given number of client threads, each taking the
// next job when done with one; with `together`, each thread runs one job
// and all of them connect at the same moment. Returns the problems found.
std::string runClients(const std::vector<Job>& work, int port, int clients,
                       bool together = false) {
  std::atomic<std::size_t> next(0);
  std::atomic<int> ready(0);
  std::mutex lock;
  std::vector<std::string> problems;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      if (together) {
        ++ready;
        while (ready.load() < clients) std::this_thread::yield();
      }
      for (std::size_t j; (j = next++) < work.size();) {
        std::string problem = work[j].run(port);
        if (!problem.empty()) {
          std::lock_guard<std::mutex> guard(lock);
          problems.push_back(problem);
        }
        if (together) break;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return joined(problems);
}

}  // namespace

TEST(ServerLoad, ManyClientsAndFaults) {
  signal(SIGPIPE, SIG_IGN);
  std::string d = serverDir("load");
  e2e::Server s({"-f", "test.ini"}, d);
  const std::string dogBarks = "genf\t" + kDogBarks + "\n";

  // Ready: one request answered. Then the descriptors at rest, with the
  // listening socket as the only socket.
  int fd = e2e::connectTo(s.port, 60);
  ASSERT_GE(fd, 0);
  ++connections;
  ASSERT_TRUE(e2e::sendText(fd, dogBarks));
  ASSERT_EQ(expectReply("first request", receiveReply(fd), "res\tthe dog barks\n"), "");
  close(fd);
  std::vector<std::string> atRest;
  ASSERT_TRUE(e2e::eventually([&] {
    atRest = descriptors(s.pid);
    return sockets(atRest) == 1;
  })) << joined(atRest);

  // Clients that connect and send nothing; the others are served
  // meanwhile.
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(connectClient(s.port));
    ASSERT_GE(idle.back(), 0);
  }

  // Bursts: more clients connect at the same moment than the server
  // accepts at once, and send their requests in pieces.
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    const int burst = 32;
    std::vector<Job> work;
    for (int i = 0; i < burst; ++i)
      work.push_back(exchange("burst " + std::to_string(round) + "." + std::to_string(i),
                              split("genf\t" + kCatSleeps + "\n", random, 6),
                              "res\tthe cat sleeps\n"));
    EXPECT_EQ(runClients(work, s.port, burst, true), "");
  }

  // The mixed load.
  std::vector<Job> work = jobs();
  ASSERT_GT(work.size(), 200u);
  EXPECT_EQ(runClients(work, s.port, 24), "");

  // The idle clients got nothing and now leave.
  for (int i : idle) {
    char c;
    EXPECT_LE(recv(i, &c, 1, MSG_DONTWAIT), 0);
    close(i);
  }

  // The server still answers.
  for (const auto& [request, want] :
       std::map<std::string, std::string>{{dogBarks, "res\tthe dog barks\n"},
                                          {"genf\t" + kPast + "\n", kNothing},
                                          {"genf " + kDogBarks + "\n", ""}}) {
    int fd = connectClient(s.port);
    ASSERT_GE(fd, 0);
    e2e::sendText(fd, request);
    EXPECT_EQ(expectReply("afterwards", receiveReply(fd), want), "");
    close(fd);
  }

  // Every child ends and is reaped; the descriptors are those at rest.
  std::vector<std::string> children;
  EXPECT_TRUE(e2e::eventually([&] {
    children = childrenOf(s.pid);
    return children.empty();
  })) << joined(children);
  std::vector<std::string> now;
  EXPECT_TRUE(e2e::eventually([&] {
    now = descriptors(s.pid);
    return now == atRest;
  }));
  EXPECT_EQ(joined(now), joined(atRest));

  // The server logged each connection it accepted once: never more than
  // the clients opened, at least those it answered or closed.
  std::string out = s.output();
  const std::string line = "server: got connection from 127.0.0.1\n";
  int logged = 0;
  for (std::size_t at = out.find(line); at != std::string::npos;
       at = out.find(line, at + 1))
    ++logged;
  EXPECT_LE(logged, connections.load());
  EXPECT_GE(logged, served.load());
}
