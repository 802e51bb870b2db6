// Test helper: values and f-structures from text in their printed forms.
// "*OR*", "*NOT*", "*MULTIPLE*" and "[]" read as the built-in codes.
#ifndef TESTS_KERNEL_TEXT_H
#define TESTS_KERNEL_TEXT_H

#include <sstream>
#include <string>

#include "kernel/fStruc.h"
#include "kernel/value.h"

namespace testutil {

// A value: an atom, or "(" group-keyword members ")".
UKernel::Value V(const std::string& text);
// An f-structure in the compact printed form, e.g. "((CAT V) (SUBJ ((NUM
// SG))))", "((AGR (*OR* ((NUM SG)) ((NUM PL)))))", "(*OR* ((A 1)) ((A 2)))";
// a bare atom gives an atomic root.
UKernel::FStruc F(const std::string& text, const char* label = "?");
// A path from blank-separated names.
UKernel::Path P(const std::string& names);

// A symbol from its text.
inline UKernel::Symbol S(const char* text) { return UKernel::Symbol(text); }

// Anything with a printed form, as a string.
template <class T>
std::string printed(const T& x) {
  std::ostringstream os;
  os << x;
  return os.str();
}

// Printed forms, compact unless indented is asked for.
std::string str(const UKernel::Value& v);
std::string str(const UKernel::FStruc& f, bool indented = false);

}  // namespace testutil

#endif
