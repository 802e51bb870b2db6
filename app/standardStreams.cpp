#include "app/standardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

ClosedAtStart openClosedStandardStreams() {
  ClosedAtStart closed;
  bool* const wasClosed[] = {&closed.input, &closed.output, &closed.error};
  for (int stream = 0; stream <= 2; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    *wasClosed[stream] = true;
    const int opened = open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) continue;
    // The streams below this one are open by now, so open gives this very
    // descriptor, unless one of them could not be opened either.
    if (opened != stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
  return closed;
}
