// One server connection, seen from the child that serves it: receiving the
// request and ending the connection. Both wait on the client, so each is
// bounded by a deadline its caller gives: a client that trickles bytes, or
// never stops sending, holds the child no longer than that.
//
// The rules that keep a connection safe:
// - a deadline is a point in time, not a pause between bytes, so no
//   amount of traffic moves it;
// - a request is cut at maxRequestBytes, and is otherwise judged by what
//   arrived before its first newline, the end of the connection, a failed
//   receive or the deadline, whichever comes first;
// - the connection is closed only once the client has stopped sending (or
//   the deadline has passed), since closing with unread data resets it and
//   a reset throws away a reply still on its way.
#ifndef APP_CONNECTION_H
#define APP_CONNECTION_H

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

typedef std::chrono::steady_clock::time_point Deadline;

// The most bytes of a request that are read; the rest is never kept.
const std::size_t maxRequestBytes = 1 << 20;

// Receives one request from the connection until the deadline, writing
// each chunk as it comes, and the newline that ends the request, to `log`.
// A chunk counts up to its first NUL byte; every byte received counts
// towards maxRequestBytes.
std::string receiveRequest(int connection, Deadline deadline, std::ostream& log);

// Shuts down the sending side (the client sees the end of the reply), then
// reads and drops what the client still sends until it closes or the
// deadline passes, and closes the connection.
void drainAndClose(int connection, Deadline deadline);

#endif
