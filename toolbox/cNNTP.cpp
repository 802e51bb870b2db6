#include "cNNTP.h"

#include "misc.h"
#include "tokStr.h"

namespace Toolbox {

namespace {

// The characters that separate the words of commands and status lines.
const char* const blanks = " \t\f\r\n";

// True when the command is LISTGROUP, in any letter case.
bool isListGroup(const std::string& command) {
  TokenString words;
  words.set(command, TokenString::upperCase, blanks);
  return words.size() > 0 && words.token(0) == "LISTGROUP";
}

// The status codes whose response goes on with lines up to a lone dot.
// `listGroup` tells that the response answers LISTGROUP.
bool isMultiLine(int code, const TokenString& status, bool listGroup) {
  switch (code) {
    case 100:  // help text
    case 101:  // capabilities
    case 215:  // list
    case 220:  // article
    case 221:  // head
    case 222:  // body
    case 224:  // overview
    case 225:  // headers
    case 230:  // new articles
    case 231:  // new groups
    case 282:  // group titles
      return true;
    case 211:
      // LISTGROUP's "211 count low high group" is followed by the article
      // numbers. Any other 211 goes on only when its second word is no
      // number, so GROUP's stands alone.
      if (listGroup) return true;
      return status.size() >= 2 && !isInteger(status.token(1));
    default:
      return false;
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const NNTPResponse& response) {
  for (const std::string& line : response.lines) os << line << "\n";
  return os;
}

int NNTPClient::connect(const std::string& address, NNTPResponse& greeting,
                        unsigned short port) {
  if (socket.openRemote(address, port) != 0) return -1;
  getResponse(greeting);
  return 0;
}

int NNTPClient::exec(const std::string& command, NNTPResponse& response) {
  // A line end inside the command would send a second command.
  if (command.find_first_of("\r\n") != std::string::npos) return -1;
  if (socket.writeLine(command + "\n") != 0) return -1;
  readResponse(response, isListGroup(command));
  return response.code;
}

bool NNTPClient::getResponse(NNTPResponse& response) {
  return readResponse(response, false);
}

bool NNTPClient::readResponse(NNTPResponse& response, bool listGroup) {
  response.code = 0;
  std::string status;
  bool whole = socket.readLine(status);
  if (!whole && status.empty()) return false;
  response.lines.push_back(status);

  TokenString words;
  words.set(status, TokenString::unchangedCase, blanks);
  if (words.size() > 0) isInteger(words.token(0), response.code);
  if (!whole) return false;
  if (!isMultiLine(response.code, words, listGroup)) return true;

  for (;;) {
    std::string line;
    whole = socket.readLine(line);
    if (!whole && line.empty()) return false;
    if (!line.empty() && line[0] == '.') {
      // A single leading dot ends the response; a doubled one stands for a
      // dot that begins the line.
      if (line.size() == 1 || line[1] != '.') return true;
      line.erase(0, 1);
    }
    response.lines.push_back(line);
    if (!whole) return false;
  }
}

}  // namespace Toolbox
