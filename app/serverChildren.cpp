#include "app/serverChildren.h"

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Children forked and not yet reaped. A child that ends before its fork
// has been counted makes the count dip below zero for a moment.
std::atomic<int> running(0);
static_assert(std::atomic<int>::is_always_lock_free,
              "the count of children is changed by a signal handler");

// The set of SIGCHLD alone.
const sigset_t& childEnds() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGCHLD);
    return s;
  }();
  return set;
}

}  // namespace

void sigchld_handler(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) --running;
  errno = saved;
}

bool reapChildrenAsTheyEnd() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = sigchld_handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGCHLD, &sa, nullptr) < 0) return false;
  sigprocmask(SIG_UNBLOCK, &childEnds(), nullptr);
  return true;
}

void childStarted() { ++running; }

void waitForRoomForAChild() {
  if (running < maxChildren) return;
  sigset_t before;
  sigprocmask(SIG_BLOCK, &childEnds(), &before);
  // The sleep lets SIGCHLD in, whatever the mask was before.
  sigset_t sleeping = before;
  sigdelset(&sleeping, SIGCHLD);
  while (running >= maxChildren) sigsuspend(&sleeping);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void pauseUntilAChildEnds(int milliseconds) {
  // SIGCHLD ends the wait early, since poll is never restarted after a
  // signal handler.
  poll(nullptr, 0, milliseconds);
}
