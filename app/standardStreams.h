// The standard streams at start. A program started with standard input,
// output or error closed hands that descriptor to the first file or socket
// it opens, and then writes its messages into it or reads from it as if it
// were the stream: the server's log would go to its listening socket. So,
// first thing in main and in every mode, each closed standard stream is
// opened on /dev/null (input for reading, output and error for writing).
// Streams that are open are left as they are.
//
// /dev/null takes every write, so the caller is told which streams were
// closed: output written to a standard output that was closed is lost,
// which a run that reports its output's failures must still report.
#ifndef APP_STANDARDSTREAMS_H
#define APP_STANDARDSTREAMS_H

struct ClosedAtStart {
  bool input = false;
  bool output = false;
  bool error = false;
};

ClosedAtStart openClosedStandardStreams();

#endif
