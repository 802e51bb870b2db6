// The server guarding itself, end to end: against more connections than
// it serves at once, against a lack of descriptors, and against standard
// streams that are closed or close while it runs. Every test runs the
// tavrin program and talks to it over 127.0.0.1.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <functional>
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

// Polls until the condition holds, for at most the given time.
bool eventually(const std::function<bool()>& condition, int seconds = kWaitSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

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
  ASSERT_TRUE(eventually([&] { return childrenOf(s.pid) == cap; }))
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
  EXPECT_TRUE(eventually([&] { return childrenOf(s.pid) == 0; }));
  watch.stop();
  EXPECT_LE(watch.most(), cap);
  EXPECT_EQ(ask(s.port, kDogBarks).text, kDogBarksReply);
}
