// The server's children, counted by the parent from the fork that makes
// each one until sigchld_handler reaps it. The parent serves at most
// maxChildren connections at once: at the cap it waits for a child to end
// before it accepts another connection, and the connections that arrive
// meanwhile wait in the listen queue, neither refused nor reset.
//
// The count is shared with a signal handler, so it is a lock-free atomic
// that the handler only decrements, and a wait for a child to end blocks
// SIGCHLD between its test of the count and its sleep, so that no child
// can end unnoticed in between.
#ifndef APP_SERVERCHILDREN_H
#define APP_SERVERCHILDREN_H

const int maxChildren = 256;

// The handler of SIGCHLD in the parent: reaps the ended children without
// waiting for running ones.
void sigchld_handler(int);

// Installs sigchld_handler for SIGCHLD and unblocks SIGCHLD, whatever
// mask the program inherited (a mask survives exec): with SIGCHLD
// blocked no child would be reaped, and the server would stay at the cap
// for ever. False, with errno set, when the handler cannot be installed.
bool reapChildrenAsTheyEnd();

// In the parent, once a fork has made a child.
void childStarted();

// Returns once fewer than maxChildren children are running.
void waitForRoomForAChild();

// Returns when a child ends, or after about the given time, whichever
// comes first. A child that ends just before the wait begins goes
// unnoticed, and the whole time is waited: this wait only paces retries.
void pauseUntilAChildEnds(int milliseconds);

#endif
