// A client of the NNTP news protocol: sends commands and collects the
// single-line and multi-line responses.
#ifndef TOOLBOX_CNNTP_H
#define TOOLBOX_CNNTP_H

#include <list>
#include <ostream>
#include <string>

#include "cStrSock.h"

namespace Toolbox {

// One response: the status line, then the lines of a multi-line response
// (each as received, a carriage return before the line feed included, with
// the leading dot that the server doubled removed), and the status code.
struct NNTPResponse {
  std::list<std::string> lines;
  int code = 0;
};

// Writes every line of the response followed by "\n" (not the code).
std::ostream& operator<<(std::ostream& os, const NNTPResponse& response);

class NNTPClient {
 public:
  static constexpr unsigned short defaultPort = 119;

  // Connects by TCP to the dotted-quad address and port and reads the
  // greeting into the response. Returns 0, or -1 when the connection
  // fails.
  int connect(const std::string& address, NNTPResponse& greeting,
              unsigned short port = defaultPort);

  // Sends the command followed by a line feed and reads the response.
  // Returns the response code (0 when no status code came), or -1 when the
  // command holds a carriage return or line feed or cannot be written.
  // A 211 reply to LISTGROUP (in any letter case) is read as multi-line:
  // the article numbers follow it.
  int exec(const std::string& command, NNTPResponse& response);

  // Reads one response, appending its lines to the response and setting
  // its code. The code is the leading number of the status line, 0 when
  // there is none. The response is multi-line for the codes 100, 101, 215,
  // 220, 221, 222, 224, 225, 230, 231 and 282, and for 211 when the second
  // word is not an integer; its lines run up to a line beginning with a
  // single dot, which is not stored. Returns true when the response was
  // read whole, false when the stream ended or a read failed first.
  bool getResponse(NNTPResponse& response);

  ClientStreamSocket& getSocket() { return socket; }

 private:
  // getResponse for a response that may answer LISTGROUP, whose 211 reply
  // is always multi-line.
  bool readResponse(NNTPResponse& response, bool listGroup);

  ClientStreamSocket socket;
};

}  // namespace Toolbox

#endif
