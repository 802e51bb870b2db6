// The server mode end to end: the tavrin program serving requests on
// 127.0.0.1, one request per connection.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <thread>

#include "e2e_support.h"

using e2e::connectTo;
using e2e::receiveAll;
using e2e::sendText;
using e2e::writeFile;

namespace {

const std::string kDogBarks = "((pred barks) (tense pres) (subj ((pred dog))))";
const std::string kCatSleeps = "((pred sleeps) (tense pres) (subj ((pred cat))))";
const std::string kPast = "((pred slept) (tense past) (subj ((pred cat))))";

std::string serverDir(const std::string& name) { return e2e::project(name); }

// Sends the pieces (pausing between them), then half-closes when asked,
// and returns everything the server sent back.
std::string request(int port, const std::vector<std::string>& pieces,
                    bool halfClose = false) {
  int fd = connectTo(port);
  if (fd < 0) return "<no connection>";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sendText(fd, pieces[i]);
  }
  if (halfClose) shutdown(fd, SHUT_WR);
  std::string reply = receiveAll(fd);
  close(fd);
  return reply;
}

// Children of pid that have ended but were not reaped.
int zombiesOf(pid_t pid) {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* e = readdir(proc)) {
    std::string stat = e2e::readFile(std::string("/proc/") + e->d_name + "/stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    char state = stat[close + 2];
    long ppid = std::strtol(stat.c_str() + close + 4, nullptr, 10);
    if (ppid == pid && state == 'Z') ++zombies;
  }
  closedir(proc);
  return zombies;
}

bool noZombiesLeft(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (zombiesOf(pid) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

}  // namespace

TEST(Server, RepliesToRequests) {
  std::string d = serverDir("server");
  e2e::Server s({"-f", "test.ini"}, d);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool halfClose;
    std::string reply;
  } cases[] = {
      {"one piece", {"genf\t" + kDogBarks + "\n"}, false, "res\tthe dog barks\n"},
      {"split", {"genf\t((pred barks) (tense", " pres) (subj ((pred dog)", ")))\n"},
       false, "res\tthe dog barks\n"},
      {"text after the newline belongs to the request",
       {"genf\t((pred barks) (tense pres)\n (subj ((pred dog))))"}, false,
       "res\tthe dog barks\n"},
      {"half-close without newline", {"genf\t" + kCatSleeps}, true,
       "res\tthe cat sleeps\n"},
      {"first sentence only", {"genf\t" + kPast + kCatSleeps + kDogBarks + "\n"},
       false, "res\tthe cat sleeps\n"},
      {"nothing generated", {"genf\t" + kPast + "\n"}, false,
       "err\tNothing generated.\n"},
      {"syntax error", {"genf\t((\n"}, false, "err\tNothing generated.\n"},
      {"lexical error", {"genf\t((pred %))\n"}, false, "err\tNothing generated.\n"},
      {"prefix in capitals", {"GENF\t" + kDogBarks + "\n"}, false, ""},
      {"blank instead of tab", {"genf " + kDogBarks + "\n"}, false, ""},
      {"empty request", {}, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request(s.port, c.pieces, c.halfClose), c.reply) << c.name;
  }
  EXPECT_TRUE(noZombiesLeft(s.pid));
  std::string out = s.output();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "Setting generation langauge to ENG\n");
  EXPECT_NE(out.find("Running server on port " + std::to_string(s.port) +
                     "... \n"),
            std::string::npos);
  EXPECT_NE(out.find("server: got connection from 127.0.0.1\n"), std::string::npos);
  EXPECT_NE(out.find("In child\nBuffer genf\t" + kDogBarks +
                     "\n\nFound newline.  Should be done now\n"
                     "Attempting Generation on " + kDogBarks + "\n\n"
                     "Setting grammar in generate from fstructs\n"
                     "Set return string\n"
                     "Setting mode to fork\n"
                     "Running fstructs\n"
                     "Starting fstruct processing\n"),
            std::string::npos)
      << out;
}

TEST(Server, ConcurrentClients) {
  std::string d = serverDir("concurrent");
  e2e::Server s({"-f", "test.ini"}, d);
  const int clients = 16;
  std::atomic<int> good(0);
  // One client sends nothing and waits: the others are served meanwhile.
  int idle = connectTo(s.port);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      const std::string& fs = i % 2 ? kDogBarks : kCatSleeps;
      std::string want = i % 2 ? "res\tthe dog barks\n" : "res\tthe cat sleeps\n";
      if (request(s.port, {"genf\t" + fs + "\n"}) == want) ++good;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good.load(), clients);
  close(idle);
  EXPECT_TRUE(noZombiesLeft(s.pid));
}

// Clients that send all of a long request before they read: the server
// answers from the first 1 MiB, or from the line before the first newline,
// and reads the rest without keeping it. The reply reaches the client and
// the connection ends with a close, never with a reset (which would throw
// the reply away).
TEST(Server, AnswersClientsStillSending) {
  std::string d = serverDir("sstillsending");
  e2e::Server s({"-f", "test.ini"}, d);
  const std::size_t limit = 1 << 20;
  // The text, then filler until it is 1.5 MiB long.
  auto longer = [&](std::string text) {
    text.resize(limit + limit / 2, ' ');
    return text;
  };
  // A request whose first 1 MiB is "genf\t", blanks and `end`.
  auto endingAtLimit = [&](const std::string& end) {
    std::string text = "genf\t";
    text.append(limit - text.size() - end.size(), ' ');
    return text + end;
  };
  // More request lines, 1.5 MiB of them.
  std::string moreLines;
  while (moreLines.size() < limit + limit / 2) moreLines += "genf\t" + kCatSleeps + "\n";
  struct Case {
    const char* name;
    std::string text;
    std::string reply;
  } cases[] = {
      {"no newline in the first 1 MiB", longer("genf\t" + kDogBarks),
       "res\tthe dog barks\n"},
      {"f-structure cut at 1 MiB",
       longer(endingAtLimit("((pred barks) (tense pr") + "es) (subj ((pred dog))))\n"),
       "err\tNothing generated.\n"},
      {"more after the newline", "genf\t" + kDogBarks + "\n" + moreLines,
       "res\tthe dog barks\n"},
      {"more after a request without reply", "GENF\t" + kDogBarks + "\n" + moreLines, ""},
  };
  for (const Case& c : cases) {
    int fd = connectTo(s.port);
    ASSERT_GE(fd, 0) << c.name;
    // A server that neither reads nor closes fails the send instead of
    // hanging the test.
    timeval guard{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
    EXPECT_TRUE(sendText(fd, c.text)) << c.name << ": " << std::strerror(errno);
    e2e::Reply r = e2e::receiveReply(fd);
    close(fd);
    EXPECT_EQ(r.text, c.reply) << c.name;
    EXPECT_STREQ(e2e::endName(r.end), "closed") << c.name;
  }
  EXPECT_TRUE(noZombiesLeft(s.pid));
}

// A file that cannot be opened is named; the server starts all the same
// with what could be loaded.
TEST(Server, FilesThatCannotBeOpenedAreNamed) {
  std::string d =
      e2e::project("sunopened", "genlang ENG\nloadlex test\nload nothere\nload test\n");
  e2e::Server s({"-f", "test.ini"}, d);
  EXPECT_EQ(request(s.port, {"genf\t" + kDogBarks + "\n"}), "res\tthe dog barks\n");
  EXPECT_EQ(s.errors(), "Cannot open the grammar file nothere.gra: No such file or directory\n");
}

// A file loaded with errors is named when it is read; requests are no
// files.
TEST(Server, FilesReadWithErrorsAreNamed) {
  std::string d = e2e::project("sreaderrors", "genlang ENG\nloadlex test\nload test\nload bad\n");
  writeFile(d + "/bad.gra", "(<X> ==> (a) (x1 = x0)))\n");
  e2e::Server s({"-f", "test.ini"}, d);
  EXPECT_EQ(request(s.port, {"genf\t" + kDogBarks + "\n"}), "res\tthe dog barks\n");
  EXPECT_EQ(request(s.port, {"genf\t((pred barks) (x ()))\n"}), "err\tNothing generated.\n");
  EXPECT_EQ(s.errors(),
            "line 1:24: expecting EOF, found ')'\n"
            "1 error in the grammar file bad.gra\n"
            "line 1:18: unexpected token: (\n"
            "line 1:21: expecting EOF, found ')'\n");
}

// The bundled example's files serve requests.
TEST(Server, EnglishExample) {
  const std::string examples = TAVRIN_TEST_DATA "/../../examples/english";
  std::string d = e2e::tempDir("sexample");
  writeFile(d + "/english.ini",
            "genlang ENG\nloadlex " + examples + "\nload " + examples + "\n");
  e2e::Server s({"-f", "english.ini"}, d);
  EXPECT_EQ(request(s.port, {"genf\t((pred bark) (tense pres) (subj ((pred dog) (def yes)"
                             " (agr ((num sg))))))\n"}),
            "res\tthe dog barks\n");
  EXPECT_EQ(request(s.port, {"genf\t((pred bark) (tense pres) (subj ((pred cow) (def yes)"
                             " (agr ((num sg))))))\n"}),
            "err\tNothing generated.\n");
  EXPECT_EQ(s.errors(), "");
}

// The server starts only on a port from 1 to 65535, given as decimal
// digits; anything else is refused, after the options have been applied
// and before any socket is opened.
TEST(Server, PortsThatCannotBeUsed) {
  std::string d = e2e::project("badport");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-sp"}, "No port given (-sp)\n"},
      {{"-sp", "abc"}, "Invalid port abc (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "43abc"}, "Invalid port 43abc (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "0"}, "Invalid port 0 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "65536"}, "Invalid port 65536 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "99999999999999999999"},
       "Invalid port 99999999999999999999 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "108553"}, "Invalid port 108553 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "-5"}, "Invalid port -5 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", "+80"}, "Invalid port +80 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", " 80"}, "Invalid port  80 (-sp): a number from 1 to 65535 is needed\n"},
      {{"-sp", ""}, "Invalid port  (-sp): a number from 1 to 65535 is needed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    e2e::Result r = e2e::run(c.args, "", d, 30);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // The initialisation file is executed first.
  e2e::Result r = e2e::run({"-sp", "abc", "-f", "test.ini"}, "", d, 30);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Setting generation langauge to ENG\nLoading test.lex\nLoading test.gra\n");
  EXPECT_EQ(r.err, "Invalid port abc (-sp): a number from 1 to 65535 is needed\n");
}

// A port written with leading zeros is the number it spells.
TEST(Server, PortWithLeadingZeros) {
  std::string d = e2e::project("zeroport");
  const int port = e2e::freePort();
  char text[16];
  std::snprintf(text, sizeof text, "%07d", port);
  e2e::Server s({"-f", "test.ini"}, d, port, text);
  EXPECT_EQ(request(port, {"genf\t" + kDogBarks + "\n"}), "res\tthe dog barks\n");
  EXPECT_NE(s.output().find("Running server on port " + std::to_string(port) + "... \n"),
            std::string::npos)
      << s.output();
}

TEST(Server, SetupFailure) {
  // A port someone else listens on cannot be bound.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  e2e::Result r = e2e::run({"-sp", std::to_string(port)}, "", ".", 30);
  close(fd);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Running server on port " + std::to_string(port) + "... \n");
  EXPECT_EQ(r.err, "bind: Address already in use\n");
}
