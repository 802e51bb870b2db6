// Per-stream indentation width shared by every indented printer.
//
// Each output stream carries its current width (in blanks) in an iword slot.
// Writing an `indent` to a stream changes the width by the given amount; a
// printer that opens a nested level raises it and lowers it again on close.
#ifndef TOOLBOX_INDENT_H
#define TOOLBOX_INDENT_H

#include <ostream>

namespace Toolbox {

class indent {
 public:
  explicit indent(int change) : change(change) {}

  // The slot number, taken once at start-up.
  static int index;

  // The stream's current width; never less than zero blanks.
  static int width(std::ostream& os);
  // A line break followed by the stream's current width in blanks.
  static std::ostream& newLine(std::ostream& os);
  // `n` blanks (none when n <= 0).
  static std::ostream& blanks(std::ostream& os, long n);

  int change;
};

std::ostream& operator<<(std::ostream& os, const indent& ind);

}  // namespace Toolbox

#endif
