#include "indent.h"

namespace Toolbox {

int indent::index = std::ios_base::xalloc();

int indent::width(std::ostream& os) {
  long w = os.iword(index);
  return w < 0 ? 0 : static_cast<int>(w);
}

std::ostream& indent::blanks(std::ostream& os, long n) {
  // Deep traces indent by thousands of columns on every line: write the
  // blanks a block at a time rather than one by one.
  static const char block[] =
      "                                                                ";
  const long size = static_cast<long>(sizeof block - 1);
  for (; n > 0; n -= size) os.write(block, n < size ? n : size);
  return os;
}

std::ostream& indent::newLine(std::ostream& os) {
  os << std::endl;
  return blanks(os, width(os));
}

std::ostream& operator<<(std::ostream& os, const indent& ind) {
  os.iword(indent::index) += ind.change;
  return os;
}

}  // namespace Toolbox
