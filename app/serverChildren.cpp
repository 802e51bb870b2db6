#include "app/serverChildren.h"

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>

namespace {

// Children forked and not yet reaped. A child that ends before its fork
// has been counted makes the count dip below zero for a moment.
std::atomic<int> running(0);
static_assert(std::atomic<int>::is_always_lock_free,
              "the count of children is changed by a signal handler");

}  // namespace

void sigchld_handler(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) --running;
  errno = saved;
}

void childStarted() { ++running; }

void waitForRoomForAChild() {
  if (running < maxChildren) return;
  sigset_t childEnds, before;
  sigemptyset(&childEnds);
  sigaddset(&childEnds, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childEnds, &before);
  while (running >= maxChildren) sigsuspend(&before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void pauseUntilAChildEnds(int milliseconds) {
  // SIGCHLD ends the wait early, since poll is never restarted after a
  // signal handler.
  poll(nullptr, 0, milliseconds);
}
