/*
 * VFile keeps one heap-allocated fstream and a mode of 0 for reading, 1 for writing or -1 for
 * closed, and every read or write checks that mode first. The _VFHelper<char*> pair stores a
 * string as an int32 length followed by its raw bytes, with no terminator on disk.
 */
#include "vFile.h"

#include "exception.h"

namespace Toolbox {

void VFile::open(const std::string& path, int newMode) {
  // Releasing any earlier stream first means a failed open that throws still leaves the object
  // closed.
  close();
  if (newMode == 0) {
    stream = new std::fstream(path.c_str(), std::ios::in | std::ios::binary);
  } else if (newMode == 1) {
    stream = new std::fstream(
        path.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
  } else {
    // Only reading and writing exist: any other mode leaves the file closed.
    mode = -1;
    return;
  }
  if (stream->fail() || stream->bad()) {
    delete stream;
    stream = nullptr;
    mode = -1;
    throw VFileOpenError("Cannot open the file " + path +
                         (newMode == 0 ? " for reading." : " for writing."));
  }
  mode = newMode;
}

void VFile::close() {
  if (stream) {
    stream->close();
    delete stream;
    stream = nullptr;
  }
  mode = -1;
}

bool VFile::good() const { return stream && mode == 0 && stream->good(); }

bool VFile::writeBytes(const void* data, std::size_t n) {
  if (!stream || mode != 1) return false;
  stream->write(static_cast<const char*>(data),
                static_cast<std::streamsize>(n));
  return stream->good();
}

bool VFile::readBytes(void* data, std::size_t n) {
  if (!stream || mode != 0 || !stream->good()) return false;
  stream->read(static_cast<char*>(data), static_cast<std::streamsize>(n));
  // A short read fails: asking for 10 bytes with 4 left gives a gcount of 4.
  return static_cast<std::size_t>(stream->gcount()) == n && !stream->fail();
}

std::uint64_t VFile::remaining() {
  if (!stream || mode != 0 || !stream->good()) return 0;
  std::streampos here = stream->tellg();
  stream->seekg(0, std::ios::end);
  std::streampos end = stream->tellg();
  // Seeking back means measuring the remaining size does not move the read position.
  stream->seekg(here);
  if (here < 0 || end < here) return 0;
  return static_cast<std::uint64_t>(end - here);
}

bool _VFHelper<char*>::write(const char* text, std::int32_t len, VFile& f) {
  if (!_VFHelper<std::int32_t>::write(len, f)) return false;
  return len <= 0 || f.writeBytes(text, static_cast<std::size_t>(len));
}

bool _VFHelper<char*>::read(char*& text, VFile& f) {
  text = nullptr;
  std::int32_t len = 0;
  if (!_VFHelper<std::int32_t>::read(len, f)) return false;
  // A corrupt length such as 2000000000 with 100 bytes left fails here, before any allocation.
  if (len < 0 || static_cast<std::uint64_t>(len) > f.remaining()) return false;
  // A zero length succeeds with text left null, not an empty string.
  if (len == 0) return true;
  // The extra byte holds the terminator, and the caller owns the buffer and must free it with
  // delete[].
  char* buf = new char[static_cast<std::size_t>(len) + 1];
  if (!f.readBytes(buf, static_cast<std::size_t>(len))) {
    delete[] buf;
    return false;
  }
  buf[len] = '\0';
  text = buf;
  return true;
}

}  // namespace Toolbox
