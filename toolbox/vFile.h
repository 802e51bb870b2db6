// Binary object files: objects that write and read themselves.
#ifndef TOOLBOX_VFILE_H
#define TOOLBOX_VFILE_H

#include <cstdint>
#include <fstream>
#include <string>

namespace Toolbox {

class VFile;

// Abstract base of objects that can be written to and read from a VFile.
class VFObject {
 public:
  virtual void writeToVFile(VFile& f) const = 0;
  virtual void readFromVFile(VFile& f) = 0;
  virtual ~VFObject() {}
};

// A binary object file, open for reading (mode 0), for writing (mode 1) or
// closed (mode -1). Reads and writes on a closed file do nothing; a read
// that cannot be completed reports false and leaves the file failed.
class VFile {
 public:
  VFile() : mode(-1), stream(nullptr) {}
  ~VFile() { close(); }
  VFile(const VFile&) = delete;
  VFile& operator=(const VFile&) = delete;

  // Opens the path; throws VFileOpenError when it cannot.
  void open(const std::string& path, int mode);
  void close();

  int getMode() const { return mode; }
  bool isOpen() const { return stream != nullptr; }
  // True while the file is open for reading and nothing has failed.
  bool good() const;

  bool writeBytes(const void* data, std::size_t n);
  bool readBytes(void* data, std::size_t n);
  // Bytes left between the read position and the end of the file
  // (0 when the file is not open for reading).
  std::uint64_t remaining();

 private:
  std::int32_t mode;
  std::fstream* stream;
};

template <class T>
struct _VFHelper;

// Signed 32-bit integers in the machine's byte order.
template <>
struct _VFHelper<std::int32_t> {
  static bool write(std::int32_t v, VFile& f) { return f.writeBytes(&v, 4); }
  static bool read(std::int32_t& v, VFile& f) { return f.readBytes(&v, 4); }
};

// Length-prefixed texts. `read` gives a new array that the caller frees
// with delete[]; a length of 0 gives a null pointer. A negative length, a
// length larger than what is left of the file or a failed read give a null
// pointer and false.
template <>
struct _VFHelper<char*> {
  static bool write(const char* text, std::int32_t len, VFile& f);
  static bool read(char*& text, VFile& f);
};

}  // namespace Toolbox

#endif
