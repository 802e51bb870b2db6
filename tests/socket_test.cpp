/*
 * Checks ClientStreamSocket against scripted peers and plain listening sockets. It covers lines
 * split over several reads, bytes kept for the next read on each socket, NULs, end of stream, read
 * time-outs, complete writes on a non-blocking socket, and refused addresses and paths. It also
 * checks that failed or repeated opens leave no descriptor behind. Each test connects, then
 * compares what readLine returns and what the server recorded in lines or drained after finish.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scripted_server.h"
#include "toolbox/cStrSock.h"

using testutil::ScriptedServer;
using Toolbox::ClientStreamSocket;
using Step = ScriptedServer::Step;

namespace {

// Connects the socket to the server and bounds its waits.
void connectTo(ClientStreamSocket& s, const ScriptedServer& server) {
  // A failing ASSERT here leaves only this helper; the calling test goes on with the socket
  // unconnected and fails at its own checks.
  ASSERT_TRUE(server.ok());
  ASSERT_EQ(s.openRemote("127.0.0.1", server.port()), 0);
  testutil::limitWaits(s.getFd());
}

// The entries include "." and ".." and the descriptor opendir holds while reading, so only the
// difference between two counts means anything. Returns -1 when the directory cannot be opened.
int openDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// A fresh directory for Unix-domain sockets, removed with what it holds.
class TempDir {
 public:
  // mkdtemp replaces the trailing Xs in place; on failure path stays empty, which the tests assert
  // before use.
  TempDir() {
    char tmpl[] = "/tmp/tavrin-sock-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  // Files are unlinked first because rmdir removes only an empty directory.
  ~TempDir() {
    for (const std::string& f : files) unlink(f.c_str());
    if (!path.empty()) rmdir(path.c_str());
  }
  // Only records the full path for the destructor to unlink; nothing is created here.
  std::string file(const std::string& name) {
    files.push_back(path + "/" + name);
    return files.back();
  }
  std::string path;
  std::vector<std::string> files;
};

}  // namespace

TEST(ClientStreamSocket, ReadsLinesAcrossAndWithinReads) {
  // "abc" joins a line split over two sends. "def\r" shows that only "\n" ends a line and that a
  // "\r" before it is kept. "\n\n" gives an empty line.
  ScriptedServer server(
      {ScriptedServer::send("ab"), ScriptedServer::pause(30),
       ScriptedServer::send("c\nde"), ScriptedServer::pause(30),
       ScriptedServer::send("f\r\n\nlast\n"), ScriptedServer::pause(30),
       ScriptedServer::send("tail")});
  ClientStreamSocket s;
  connectTo(s, server);
  const char* expected[] = {"abc", "def\r", "", "last"};
  // readLine appends to what line already holds, hence the "keep:" prefix on every expected value.
  for (const char* e : expected) {
    std::string line = "keep:";
    EXPECT_TRUE(s.readLine(line));
    EXPECT_EQ(line, std::string("keep:") + e);
  }
  // The end of the stream ends the last, incomplete line ...
  std::string line;
  EXPECT_FALSE(s.readLine(line));
  EXPECT_EQ(line, "tail");
  // ... and every read after it at once.
  line.clear();
  EXPECT_FALSE(s.readLine(line));
  EXPECT_EQ(line, "");
  server.finish();
}

// The server sends "f\n" only after reading the client's line. So "def" can only be the "de" kept
// from the first read, joined with a later one.
TEST(ClientStreamSocket, KeepsTheRestOfAReadForTheNextLine) {
  ScriptedServer server({ScriptedServer::send("abc\nde"),
                         ScriptedServer::readLine(),
                         ScriptedServer::send("f\n")});
  ClientStreamSocket s;
  connectTo(s, server);
  std::string line;
  EXPECT_TRUE(s.readLine(line));
  EXPECT_EQ(line, "abc");
  ASSERT_EQ(s.writeLine("go\n"), 0);
  line.clear();
  EXPECT_TRUE(s.readLine(line));
  EXPECT_EQ(line, "def");
  server.finish();
  EXPECT_EQ(server.lines, std::vector<std::string>({"go\n"}));
}

// The 8 bytes hold NULs inside and after lines; each is kept. The lone trailing "\0" has no "\n",
// so it comes back with false.
TEST(ClientStreamSocket, KeepsBytesAfterANul) {
  ScriptedServer server(
      {ScriptedServer::send(std::string("a\0b\nc\0\n\0", 8))});
  ClientStreamSocket s;
  connectTo(s, server);
  std::string line;
  EXPECT_TRUE(s.readLine(line));
  EXPECT_EQ(line, std::string("a\0b", 3));
  line.clear();
  EXPECT_TRUE(s.readLine(line));
  EXPECT_EQ(line, std::string("c\0", 2));
  line.clear();
  EXPECT_FALSE(s.readLine(line));
  EXPECT_EQ(line, std::string("\0", 1));
}

TEST(ClientStreamSocket, PeerClosingAtOnceIsTheEndOfTheStream) {
  ScriptedServer server({});
  ClientStreamSocket s;
  connectTo(s, server);
  server.finish();
  // At end of stream, with nothing pending, readLine returns false and leaves the caller's text as
  // it was.
  std::string line = "x";
  EXPECT_FALSE(s.readLine(line));
  EXPECT_EQ(line, "x");
  // Writing to the closed peer fails without SIGPIPE ending the process.
  int result = 0;
  // The first writes can still succeed before the peer's close is noticed, so up to 100 writes are
  // tried until one fails.
  for (int i = 0; i < 100 && result == 0; ++i) result = s.writeLine("data\n");
  EXPECT_EQ(result, -1);
}

TEST(ClientStreamSocket, ReadTimeOutEndsTheRead) {
  // The server sends nothing until the client has written.
  ScriptedServer server(
      {ScriptedServer::readLine(), ScriptedServer::send("late\n")});
  ClientStreamSocket s;
  connectTo(s, server);
  // With this bound the read gives up before the server, which waits for "wake", sends anything.
  // The socket stays usable for the write and read that follow.
  testutil::limitWaits(s.getFd(), 1);
  std::string line;
  EXPECT_FALSE(s.readLine(line));
  EXPECT_EQ(line, "");
  ASSERT_EQ(s.writeLine("wake\n"), 0);
  // Restores the usual bound before the read that must succeed.
  testutil::limitWaits(s.getFd());
  EXPECT_TRUE(s.readLine(line));
  EXPECT_EQ(line, "late");
}

// The two sockets are read alternately, so a leftover kept on the wrong socket would show up as a
// wrong line.
TEST(ClientStreamSocket, EachSocketKeepsItsOwnLeftovers) {
  ScriptedServer a({ScriptedServer::send("a1\na2\n")});
  ScriptedServer b({ScriptedServer::send("b1\nb2\n")});
  ClientStreamSocket sa, sb;
  connectTo(sa, a);
  connectTo(sb, b);
  std::string line;
  EXPECT_TRUE(sa.readLine(line));
  EXPECT_EQ(line, "a1");
  line.clear();
  EXPECT_TRUE(sb.readLine(line));
  EXPECT_EQ(line, "b1");
  line.clear();
  EXPECT_TRUE(sa.readLine(line));
  EXPECT_EQ(line, "a2");
  line.clear();
  EXPECT_TRUE(sb.readLine(line));
  EXPECT_EQ(line, "b2");
}

TEST(ClientStreamSocket, WritesEveryByteOnceInOrder) {
  ScriptedServer server({ScriptedServer::drain()});
  ClientStreamSocket s;
  connectTo(s, server);
  // Far more than the socket buffers hold: on a non-blocking socket every
  // send takes only part of it.
  std::string payload(16 * 1024 * 1024, '\0');
  // The pattern varies with position, so a dropped, repeated or reordered chunk changes what the
  // server drains.
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  int flags = fcntl(s.getFd(), F_GETFL);
  // With O_NONBLOCK, send may take only part of the text; the test still expects writeLine to
  // return 0 with every byte delivered.
  ASSERT_EQ(fcntl(s.getFd(), F_SETFL, flags | O_NONBLOCK), 0);
  EXPECT_EQ(s.writeLine(payload), 0);
  // An empty write returns 0 and sends nothing: the drained total is exactly the payload plus the
  // three bytes of "end".
  EXPECT_EQ(s.writeLine(""), 0);
  EXPECT_EQ(s.writeLine("end"), 0);
  s.close();
  server.finish();
  EXPECT_EQ(server.drained.size(), payload.size() + 3);
  // The comparison sits inside EXPECT_TRUE so that a failure does not print two 16 MiB strings.
  EXPECT_TRUE(server.drained == payload + "end");
}

// A socket that was never opened has descriptor -1: writing text fails, writing nothing succeeds,
// reading fails, and close can be called twice.
TEST(ClientStreamSocket, ClosedSocketFailsQuietly) {
  ClientStreamSocket s;
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(s.getFd(), -1);
  EXPECT_EQ(s.writeLine("x"), -1);
  EXPECT_EQ(s.writeLine(""), 0);
  std::string line;
  EXPECT_FALSE(s.readLine(line));
  s.close();
  s.close();
}

TEST(ClientStreamSocket, MalformedAddressesAreRefused) {
  // A server is listening on the loopback port: only the address text can
  // make these fail.
  unsigned short port = 0;
  int listener = testutil::loopbackSocket(port);
  ASSERT_GE(listener, 0);
  // Covers octets out of range, too many or too few parts, junk before or after, hex and a sign.
  // "127.1" and "0x7f.0.0.1" are forms inet_aton accepts, yet the test expects them refused.
  const char* addresses[] = {"",           "abc",   "256.1.1.1",  "127.0.0.1.5",
                             "127.0.0.1x", "127.1", "0x7f.0.0.1", " 127.0.0.1",
                             "127.0.0.-1"};
  ClientStreamSocket s;
  for (const char* a : addresses) {
    EXPECT_EQ(s.openRemote(a, port), -1) << a;
    EXPECT_FALSE(s.isOpen()) << a;
  }
  // Refusing this 10-byte text shows that the bytes after the NUL count, not just the valid
  // address before it.
  EXPECT_EQ(s.openRemote(std::string("127.0.0.1\0", 10), port), -1);
  EXPECT_EQ(s.openRemote("127.0.0.1", port), 0);
  close(listener);
}

TEST(ClientStreamSocket, DescriptorsAreClosedOnFailureReopenAndDestruction) {
  unsigned short port = 0, refusing = 0;
  int listener = testutil::loopbackSocket(port);
  int bound = testutil::loopbackSocket(refusing, false);
  ASSERT_GE(listener, 0);
  ASSERT_GE(bound, 0);
  // Taken after both helper sockets exist, so only the client's own descriptor changes the count.
  const int before = openDescriptors();
  {
    ClientStreamSocket s;
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(s.openRemote("127.0.0.1", refusing), -1);
    EXPECT_EQ(openDescriptors(), before);
    // Twenty successful opens leave one extra descriptor, so each reopen closes the previous one.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(s.openRemote("127.0.0.1", port), 0);
    EXPECT_EQ(openDescriptors(), before + 1);
    // A failed open on a connected socket also closes the old connection.
    EXPECT_EQ(s.openRemote("127.0.0.1", refusing), -1);
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(openDescriptors(), before);
    ASSERT_EQ(s.openRemote("127.0.0.1", port), 0);
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  // Destroying the socket at the end of the scope closes its descriptor.
  EXPECT_EQ(openDescriptors(), before);
  close(listener);
  close(bound);
}

TEST(ClientStreamSocket, LocalSocketInATempDirectory) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string path = dir.file("s");
  ScriptedServer server(
      path, {ScriptedServer::send("hello\n"), ScriptedServer::readLine()});
  ASSERT_TRUE(server.ok());
  ClientStreamSocket s;
  ASSERT_EQ(s.openLocal(path), 0);
  testutil::limitWaits(s.getFd());
  std::string line;
  EXPECT_TRUE(s.readLine(line));
  EXPECT_EQ(line, "hello");
  EXPECT_EQ(s.writeLine("reply\n"), 0);
  server.finish();
  EXPECT_EQ(server.lines, std::vector<std::string>({"reply\n"}));

  // Counted while s is still connected; the failed open closes that connection, so the count drops
  // by one.
  const int before = openDescriptors();
  EXPECT_EQ(s.openLocal(dir.path + "/missing"), -1);
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(openDescriptors(), before - 1);
}

TEST(ClientStreamSocket, LocalPathMustFitTheAddress) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // 107 bytes is the longest path that fits with its terminating NUL.
  std::string longest = dir.path + "/";
  longest += std::string(107 - longest.size(), 'p');
  ASSERT_EQ(longest.size(), 107u);
  // Registers the name for removal; the substr drops the directory and its slash.
  dir.file(longest.substr(dir.path.size() + 1));
  int listener = testutil::localSocket(longest);
  ASSERT_GE(listener, 0);
  ClientStreamSocket s;
  EXPECT_EQ(s.openLocal(longest), 0);

  const int before = openDescriptors();
  // A 108-byte path leaves no room for the NUL, 4096 bytes is far too long, and the embedded NUL
  // would cut "/tmp" short; the test expects all three refused.
  EXPECT_EQ(s.openLocal(longest + "q"), -1);
  EXPECT_EQ(s.openLocal(std::string(4096, 'x')), -1);
  EXPECT_EQ(s.openLocal(std::string("/tmp\0x", 6)), -1);
  EXPECT_FALSE(s.isOpen());
  // before was taken while connected to longest, and the first failed open closed that descriptor.
  EXPECT_EQ(openDescriptors(), before - 1);
  close(listener);
}
