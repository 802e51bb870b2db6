/*
 * Tests the NNTP client against a scripted loopback server. The tests check how the status code
 * decides whether a reply runs to a dot line, how dot-stuffed lines and bare LF line ends are
 * read, and how a reply split across reads is reassembled. They also check that exec sends
 * LF-terminated commands and refuses any that contain a line end, that a 211 reply is multi-line
 * only after LISTGROUP, and what happens when the peer closes early or connect fails. Each server
 * runs a fixed script of send, pause, readLine and drain steps, and the client reads that script
 * in order through getResponse or exec.
 */
#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_server.h"
#include "toolbox/cNNTP.h"

using testutil::ScriptedServer;
using Toolbox::NNTPClient;
using Toolbox::NNTPResponse;
using Lines = std::list<std::string>;

namespace {

// Connects the client to the server, reading the greeting into `greeting`.
void connectTo(NNTPClient& client, const ScriptedServer& server,
               NNTPResponse& greeting) {
  // A fatal assertion in a void helper returns only from the helper, so the calling test carries
  // on even when this one fails.
  ASSERT_TRUE(server.ok());
  // A return of 0 means the connection succeeded and the server's first reply has already been
  // read into `greeting`.
  ASSERT_EQ(client.connect("127.0.0.1", greeting, server.port()), 0);
  // This is applied to the client's own descriptor right after connecting, so it covers every
  // later read in the calling test.
  testutil::limitWaits(client.getSocket().getFd());
}

}  // namespace

// Codes 100, 101, 215, 220-222, 224, 225, 230, 231 and 282 open a multi-line reply, while 111,
// 199, 2xx acknowledgements and errors do not. A 211 reply is multi-line only when its text does
// not start with the group's numbers, and leading blanks are skipped before the code is read.
TEST(NNTPClient, StatusCodesDecideBetweenSingleAndMultiLine) {
  struct Case {
    const char* status;
    int code;
    bool multi;
  } cases[] = {
      {"100 help text follows", 100, true},
      {"101 Capability list:", 101, true},
      {"111 20240102030405", 111, false},
      {"199 debug output", 199, false},
      {"200 news ready", 200, false},
      {"201 posting prohibited", 201, false},
      {"205 bye", 205, false},
      {"211 3 1 3 alt.test", 211, false},
      {"211 article numbers follow", 211, true},
      {"211", 211, false},
      {"215 list follows", 215, true},
      {"220 1 <a@b> article", 220, true},
      {"221 1 <a@b> head", 221, true},
      {"222 1 <a@b> body", 222, true},
      {"223 1 <a@b>", 223, false},
      {"224 overview follows", 224, true},
      {"225 headers follow", 225, true},
      {"230 list of new articles", 230, true},
      {"231 list of new groups", 231, true},
      {"282 titles follow", 282, true},
      {"411 no such group", 411, false},
      {"500 what?", 500, false},
      {"200abc trailing", 200, false},
      {"\t 215 padded", 215, true},
      {"hello", 0, false},
      {"", 0, false},
      {" \t", 0, false},
  };
  for (const Case& c : cases) {
    // The CR is added to the status here, so the line the client stores keeps it: only the LF is
    // stripped, as in "215 list follows\r".
    const std::string status = std::string(c.status) + "\r";
    // The single body line and the dot end either the first reply or, for a one-line status, are
    // left over for the next read.
    ScriptedServer server(
        {ScriptedServer::send(status + "\nbody\r\n.\r\n" + "205 bye\r\n"),
         ScriptedServer::drain()});
    NNTPClient client;
    NNTPResponse first, second;
    connectTo(client, server, first);
    EXPECT_EQ(first.code, c.code) << c.status;
    if (c.multi) {
      EXPECT_EQ(first.lines, Lines({status, "body\r"})) << c.status;
      EXPECT_TRUE(client.getResponse(second));
      EXPECT_EQ(second.lines, Lines({"205 bye\r"})) << c.status;
      EXPECT_EQ(second.code, 205);
    } else {
      EXPECT_EQ(first.lines, Lines({status})) << c.status;
      EXPECT_TRUE(client.getResponse(second));
      // With a one-line status, "body\r" is read as a reply of its own, and that reply ends at its
      // first line.
      EXPECT_EQ(second.lines, Lines({"body\r"})) << c.status;
      // A line with no leading digits gives code 0, as "hello" and "" do in the cases above.
      EXPECT_EQ(second.code, 0);
    }
  }
}

TEST(NNTPClient, MultiLineBodyAndDots) {
  ScriptedServer server({ScriptedServer::send("215 list\r\n"
                                              "..x\r\n"
                                              "..\r\n"
                                              "plain . dot\r\n"
                                              "\r\n"
                                              "\n"
                                              ".\r\n"
                                              "222 body\n"
                                              "one\n"
                                              "..two\n"
                                              ".\n"
                                              "221 head\r\n"
                                              ".end\r\n"
                                              "211 3 1 3 alt.test\r\n"),
                         ScriptedServer::drain()});
  NNTPClient client;
  NNTPResponse r;
  connectTo(client, server, r);
  EXPECT_EQ(r.code, 215);
  // ".." is unstuffed to ".", and a CR-only line and an empty LF-only line are both kept as lines
  // rather than ending the reply.
  EXPECT_EQ(r.lines,
            Lines({"215 list\r", ".x\r", ".\r", "plain . dot\r", "\r", ""}));

  NNTPResponse body;
  EXPECT_TRUE(client.getResponse(body));
  EXPECT_EQ(body.code, 222);
  // Bare LF line ends work the same way, and ".\n" ends the reply; the lines simply carry no CR.
  EXPECT_EQ(body.lines, Lines({"222 body", "one", ".two"}));

  // A line beginning with one dot ends the response.
  NNTPResponse head;
  EXPECT_TRUE(client.getResponse(head));
  // The ".end" line is consumed as the terminator, which is why the next read starts at the 211
  // status.
  EXPECT_EQ(head.lines, Lines({"221 head\r"}));

  NNTPResponse group;
  EXPECT_TRUE(client.getResponse(group));
  EXPECT_EQ(group.code, 211);
  EXPECT_EQ(group.lines, Lines({"211 3 1 3 alt.test\r"}));
}

TEST(NNTPClient, StatusLineSplitAcrossReads) {
  ScriptedServer server(
      {ScriptedServer::send("20"), ScriptedServer::pause(30),
       ScriptedServer::send("0 ser"), ScriptedServer::pause(30),
       ScriptedServer::send("ver ready\r\n215 li"), ScriptedServer::pause(30),
       ScriptedServer::send("st\r\nalt.a\r"), ScriptedServer::pause(30),
       ScriptedServer::send("\n.\r\n"), ScriptedServer::drain()});
  NNTPClient client;
  NNTPResponse greeting;
  connectTo(client, server, greeting);
  EXPECT_EQ(greeting.code, 200);
  // The greeting ends at the first line end, and the "215 li" sent in the same read stays buffered
  // for the next response.
  EXPECT_EQ(greeting.lines, Lines({"200 server ready\r"}));
  NNTPResponse list;
  EXPECT_TRUE(client.getResponse(list));
  EXPECT_EQ(list.code, 215);
  EXPECT_EQ(list.lines, Lines({"215 list\r", "alt.a\r"}));
}

TEST(NNTPClient, ExecSendsTheCommandWithALineFeed) {
  ScriptedServer server(
      {ScriptedServer::send("200 ready\r\n"), ScriptedServer::readLine(),
       ScriptedServer::send("211 3 1 3 alt.test\r\n"),
       ScriptedServer::readLine(),
       ScriptedServer::send("215 list\r\nalt.test 3 1 y\r\n"
                            ".\r\n"),
       ScriptedServer::readLine(), ScriptedServer::send("205 bye\r\n")});
  NNTPClient client;
  NNTPResponse greeting;
  connectTo(client, server, greeting);
  EXPECT_EQ(greeting.code, 200);

  NNTPResponse group;
  // exec returns the reply's code, and the server records the command ending in a bare LF, not CR
  // LF.
  EXPECT_EQ(client.exec("GROUP alt.test", group), 211);
  EXPECT_EQ(group.lines, Lines({"211 3 1 3 alt.test\r"}));

  // A command holding a line end is refused before anything is sent.
  NNTPResponse refused;
  EXPECT_EQ(client.exec("LIST\r\nQUIT", refused), -1);
  EXPECT_EQ(client.exec("LIST\n", refused), -1);
  EXPECT_EQ(client.exec("LI\rST", refused), -1);
  EXPECT_TRUE(refused.lines.empty());

  NNTPResponse list;
  // The server's second readLine receives "LIST", which shows that none of the three refused
  // commands was written.
  EXPECT_EQ(client.exec("LIST", list), 215);
  EXPECT_EQ(list.lines, Lines({"215 list\r", "alt.test 3 1 y\r"}));

  NNTPResponse bye;
  EXPECT_EQ(client.exec("QUIT", bye), 205);
  // The lines the server read are compared only after finish().
  server.finish();
  EXPECT_EQ(server.lines,
            std::vector<std::string>({"GROUP alt.test\n", "LIST\n", "QUIT\n"}));

  // Once the server has gone, a command gets no code or cannot be written.
  NNTPResponse after;
  // After QUIT the script has ended. Depending on timing, either the write fails (-1) or no reply
  // arrives (0).
  int code = client.exec("DATE", after);
  EXPECT_TRUE(code == 0 || code == -1) << code;
  EXPECT_TRUE(after.lines.empty());
}

// Only a command whose first word is LISTGROUP, in any case and followed by a blank, a tab or
// nothing, makes the 211 reply run to a dot line.
TEST(NNTPClient, ListGroupReplyCarriesTheArticleNumbers) {
  // Whatever the reply to the command, the DATE sent after it must get its
  // own reply.
  struct Case {
    const char* command;
    const char* reply;
    int code;
    Lines lines;
  } cases[] = {
      {"LISTGROUP alt.test",
       "211 3 1 3 alt.test list follows\r\n1\r\n2\r\n3\r\n.\r\n",
       211,
       {"211 3 1 3 alt.test list follows\r", "1\r", "2\r", "3\r"}},
      {"listgroup",
       "211 2 5 6 alt.other\r\n5\r\n6\r\n.\r\n",
       211,
       {"211 2 5 6 alt.other\r", "5\r", "6\r"}},
      {"ListGroup\talt.empty 1-",
       "211 0 0 0 alt.empty\r\n.\r\n",
       211,
       {"211 0 0 0 alt.empty\r"}},
      {"LISTGROUP alt.test",
       "211 list follows\r\n7\r\n.\r\n",
       211,
       {"211 list follows\r", "7\r"}},
      {"LISTGROUP", "211\r\n.\r\n", 211, {"211\r"}},
      // Only the 211 reply goes on: an error ends on its status line.
      {"LISTGROUP alt.none",
       "411 no such group\r\n",
       411,
       {"411 no such group\r"}},
      // GROUP, and any command that is not LISTGROUP, get the one-line 211.
      {"GROUP alt.test",
       "211 3 1 3 alt.test\r\n",
       211,
       {"211 3 1 3 alt.test\r"}},
      {"group alt.test",
       "211 3 1 3 alt.test\r\n",
       211,
       {"211 3 1 3 alt.test\r"}},
      {"LISTGROUPS alt.test",
       "211 3 1 3 alt.test\r\n",
       211,
       {"211 3 1 3 alt.test\r"}},
  };
  for (const Case& c : cases) {
    ScriptedServer server(
        {ScriptedServer::send("200 ready\r\n"), ScriptedServer::readLine(),
         ScriptedServer::send(c.reply), ScriptedServer::readLine(),
         ScriptedServer::send("111 20240102030405\r\n")});
    NNTPClient client;
    NNTPResponse greeting;
    connectTo(client, server, greeting);

    NNTPResponse reply;
    EXPECT_EQ(client.exec(c.command, reply), c.code) << c.command;
    EXPECT_EQ(reply.lines, c.lines) << c.command;

    NNTPResponse date;
    // If the LISTGROUP reply had been taken as one line, this exec would read the leftover "1\r"
    // instead of the 111 reply.
    EXPECT_EQ(client.exec("DATE", date), 111) << c.command;
    EXPECT_EQ(date.lines, Lines({"111 20240102030405\r"})) << c.command;
    server.finish();
    EXPECT_EQ(server.lines, std::vector<std::string>(
                                {std::string(c.command) + "\n", "DATE\n"}))
        << c.command;
  }
}

TEST(NNTPClient, PeerClosingEarly) {
  struct Case {
    const char* sent;
    bool whole;
    int code;
    Lines lines;
  } cases[] = {
      // Closed before the greeting.
      {"", false, 0, {}},
      // In the middle of the status line.
      {"200 rea", false, 200, {"200 rea"}},
      // In the middle of a multi-line response, at a line end and inside a
      // line.
      {"215 list\r\nalt.a\r\n", false, 215, {"215 list\r", "alt.a\r"}},
      {"220 art\r\nline1\r\npart",
       false,
       220,
       {"220 art\r", "line1\r", "part"}},
      // A final dot without its line end still ends the response.
      {"222 body\r\nx\r\n.", true, 222, {"222 body\r", "x\r"}},
  };
  for (const Case& c : cases) {
    ScriptedServer server({ScriptedServer::send(c.sent)});
    ASSERT_TRUE(server.ok());
    NNTPClient client;
    // The socket is opened directly rather than through connect, so that the first reply is read
    // by the getResponse call under test.
    ASSERT_TRUE(client.getSocket().openRemote("127.0.0.1", server.port()) == 0);
    testutil::limitWaits(client.getSocket().getFd());
    NNTPResponse r;
    // The 77 is preset to show that getResponse overwrites the code even when nothing arrives,
    // giving 0 for the empty case.
    r.code = 77;
    // getResponse returns true only when the reply is complete. Cut-off lines such as "200 rea"
    // and "part" are still kept in the response.
    EXPECT_EQ(client.getResponse(r), c.whole) << c.sent;
    EXPECT_EQ(r.code, c.code) << c.sent;
    EXPECT_EQ(r.lines, c.lines) << c.sent;
    // Nothing more comes, and asking again returns at once.
    NNTPResponse again;
    // Once the peer has closed, a second read returns false at once and adds no lines.
    EXPECT_FALSE(client.getResponse(again));
    EXPECT_TRUE(again.lines.empty());
  }
}

TEST(NNTPClient, ConnectFailures) {
  unsigned short refusing = 0;
  int bound = testutil::loopbackSocket(refusing, false);
  ASSERT_GE(bound, 0);
  NNTPClient client;
  NNTPResponse r;
  // Both a refused port and an address that cannot be parsed give -1, leave the response empty and
  // leave the socket closed.
  EXPECT_EQ(client.connect("127.0.0.1", r, refusing), -1);
  EXPECT_EQ(client.connect("not an address", r, refusing), -1);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_FALSE(client.getSocket().isOpen());
  // The bound socket stays open until both attempts are done, which keeps its port taken while
  // they run.
  close(bound);
}

TEST(NNTPClient, ResponsesAreAppended) {
  ScriptedServer server({ScriptedServer::send("200 one\r\n201 two\r\n"),
                         ScriptedServer::drain()});
  NNTPClient client;
  NNTPResponse r;
  connectTo(client, server, r);
  // Reading into the same response appends its lines, and the code becomes that of the last status
  // read.
  EXPECT_TRUE(client.getResponse(r));
  EXPECT_EQ(r.code, 201);
  EXPECT_EQ(r.lines, Lines({"200 one\r", "201 two\r"}));
}

TEST(NNTPResponse, PrintsEveryLineWithoutTheCode) {
  NNTPResponse r;
  r.code = 215;
  r.lines = {"215 list\r", "alt.a", ""};
  std::ostringstream os;
  os << r << "|";
  // Each line is written followed by "\n" and the code is not printed, so "215 list\r" comes out
  // as "215 list\r\n".
  EXPECT_EQ(os.str(), "215 list\r\nalt.a\n\n|");
  std::ostringstream empty;
  empty << NNTPResponse();
  EXPECT_EQ(empty.str(), "");
}
