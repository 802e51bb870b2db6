// Standard output that tells whether what was written to it arrived.
//
// The program writes its log, traces and interactive answers through
// std::cout, which does not say why a write failed (a full disk, a
// descriptor not open for writing, an I/O error), and does not fail at
// all for what is still buffered when the program ends. A watch put on
// std::cout passes every write and flush on to the stream buffer it had,
// unchanged and unbuffered, so that what is written, and when, stays as
// it was; it keeps the reason of the first failure, which the run then
// reports once, at its end.
//
// A standard output that was closed at start (and has been opened on
// /dev/null since, app/standardStreams.h) fails every write with EBADF,
// as the closed descriptor would have: what is written there is lost.
//
// A closed pipe still ends the program with SIGPIPE, as it ends any
// filter, before a failure can be seen here.
#ifndef APP_STANDARDOUTPUT_H
#define APP_STANDARDOUTPUT_H

// Puts the watch on std::cout, once, before anything is written.
void watchStandardOutput(bool closedAtStart);

// Flushes standard output, and tells why a write or a flush of it failed
// since the watch was put on: an errno value for strerror, or 0 when
// everything was written.
int standardOutputFailure();

#endif
