// A connected stream socket, TCP to a dotted-quad IPv4 address or local
// (Unix domain), that writes strings and reads text line by line.
#ifndef TOOLBOX_CSTRSOCK_H
#define TOOLBOX_CSTRSOCK_H

#include <netinet/in.h>
#include <sys/un.h>

#include <string>

namespace Toolbox {

class ClientStreamSocket {
 public:
  ClientStreamSocket();
  // Closes the connection.
  ~ClientStreamSocket();
  ClientStreamSocket(const ClientStreamSocket&) = delete;
  ClientStreamSocket& operator=(const ClientStreamSocket&) = delete;

  // Connects by TCP to the address, four decimal numbers of 0 to 255
  // separated by dots, and the port. Returns 0, or -1 when the address is
  // malformed or the connection fails. A connection already open is closed
  // first.
  int openRemote(const std::string& address, unsigned short port);
  // Connects to the Unix-domain socket at the path. Returns 0, or -1 when
  // the path does not fit the address (at most 107 bytes, no NUL byte) or
  // the connection fails. A connection already open is closed first.
  int openLocal(const std::string& path);
  // Closes the connection (if any) and drops the text not yet read.
  void close();
  bool isOpen() const { return fd >= 0; }
  // The socket's descriptor, -1 while closed.
  int getFd() const { return fd; }

  // Writes every byte of the text, nothing added. Returns 0, or -1 when a
  // write fails (the peer is gone, the socket is closed). Never raises
  // SIGPIPE.
  int writeLine(const std::string& text);

  // Appends the next line of input to `out`, without its line feed (a
  // carriage return before it stays). Returns true when a line feed ended
  // the line; false when the stream ended, a read failed or timed out, or
  // the socket is closed, with what had come of the line appended.
  bool readLine(std::string& out);

 private:
  int fd;
  sockaddr_un localAddress;
  sockaddr_in remoteAddress;
  // Bytes received after the last line feed handed out.
  std::string nextStr;
};

}  // namespace Toolbox

#endif
