// Standard output and error written in whole lines, for the server.
//
// A server's children share its standard output and error, usually one
// pipe or file, and run at once. A message written in pieces (a text,
// then its newline; a count, then the words around it) interleaves with
// the pieces of other children, and the log lines mix. Here std::cout and
// std::cerr each collect what is written to them, and hand complete lines
// to the system only: each line goes out within one write, never split
// across two, so a line of up to PIPE_BUF bytes reaches a pipe whole
// whatever else writes to it. Several whole lines may share a write of up
// to PIPE_BUF bytes; a longer line has a write of its own.
//
// A flush writes the complete lines collected so far and keeps the start
// of a line that is not complete (std::cerr flushes after every output
// operation); writeOutAllText() writes that too, for a process that is
// about to fork or to end. A process that ends through exit() writes it
// as well.
//
// What cannot be written (a pipe whose reader has gone, a full disk) is
// dropped: the log is only a log. The texts are never changed. C stdio
// (printf, perror) keeps its own buffers: its callers flush them at line
// ends.
#ifndef APP_WHOLELINES_H
#define APP_WHOLELINES_H

// Puts the collecting buffers on std::cout and std::cerr, once, before
// anything is written to them.
void writeStandardStreamsInWholeLines();

// Writes everything collected on both streams, an incomplete last line
// included. Does nothing before writeStandardStreamsInWholeLines().
void writeOutAllText();

#endif
