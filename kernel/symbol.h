// Symbols: interned names and atoms held as one signed 32-bit id.
//
// Ids 0 and up index the process-wide dictionary in order of first
// interning; ids -1 to -25 are the built-in codes. Symbols compare by id,
// so every symbol-keyed order puts the codes first (-25 first) and interned
// symbols in interning order.
#ifndef UKERNEL_SYMBOL_H
#define UKERNEL_SYMBOL_H

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace UKernel {

class Symbol {
 public:
  enum SymCode {
    codeUnknown = -1,
    codeBox = -2,
    codePop = -3,
    codePush = -4,
    codeRemoveAssign = -5,
    codeAssign = -6,
    codeIsoNoFilter = -7,
    codeIso = -8,
    codeTestNoFilter = -9,
    codeTest = -10,
    codeConstrainNoFilter = -11,
    codeConstrain = -12,
    codePseudoUnify = -13,
    codeNot = -14,
    codeOr = -15,
    codeMultiple = -16,
    codeRemove = -17,
    codeUndefined = -18,
    codeDefined = -19,
    codeNotPositive = -20,
    codeNotInteger = -21,
    codeNotNumber = -22,
    codePositive = -23,
    codeInteger = -24,
    codeNumber = -25
  };

  // The symbol that names nothing ("?").
  constexpr Symbol() : id(codeUnknown) {}
  // Holds the code; nothing is interned.
  constexpr Symbol(SymCode code) : id(code) {}
  // Interns the text through the process-wide dictionary.
  explicit Symbol(const std::string& text);
  explicit Symbol(const char* text) : Symbol(std::string(text)) {}

  // The symbol with an id the dictionary or the code table has given.
  static constexpr Symbol fromId(std::int32_t id) { return Symbol(id, 0); }

  // The text: the code's fixed text, or the dictionary's text for the id.
  const std::string& read() const;

  constexpr std::int32_t getId() const { return id; }
  constexpr bool isCode() const { return id < 0; }

  constexpr bool operator==(const Symbol& o) const { return id == o.id; }
  constexpr bool operator!=(const Symbol& o) const { return id != o.id; }
  constexpr bool operator<(const Symbol& o) const { return id < o.id; }

 private:
  constexpr Symbol(std::int32_t i, int) : id(i) {}
  std::int32_t id;
};

// Texts of the built-in codes.
extern const std::string strUnknown, strBox, strPop, strPush, strRemoveAssign,
    strAssign, strIsoNoFilter, strIso, strTestNoFilter, strTest,
    strConstrainNoFilter, strConstrain, strPseudoUnify, strNot, strOr,
    strMultiple, strRemove, strUndefined, strDefined, strNotPositive,
    strNotInteger, strNotNumber, strPositive, strInteger, strNumber;

// Keyword symbols. The eleven interned ones hold ids 0 to 10 in every run:
// they are interned before any other text.
constexpr Symbol symNot(Symbol::codeNot);
constexpr Symbol symOr(Symbol::codeOr);
constexpr Symbol symMultiple(Symbol::codeMultiple);
constexpr Symbol symNull = Symbol::fromId(0);        // "NIL"
constexpr Symbol symWildcard = Symbol::fromId(1);    // "%"
constexpr Symbol symValue = Symbol::fromId(2);       // "VALUE"
constexpr Symbol symSemValue = Symbol::fromId(3);    // "SEM-VALUE"
constexpr Symbol symCat = Symbol::fromId(4);         // "CAT"
constexpr Symbol symID = Symbol::fromId(5);          // "LEX-ID"
constexpr Symbol symGetLex = Symbol::fromId(6);      // "GET-LEX"
constexpr Symbol symGetLexFS = Symbol::fromId(7);    // "GET-LEX-FS"
constexpr Symbol symLexID = Symbol::fromId(8);       // ":LEX-ID"
constexpr Symbol symCheck = Symbol::fromId(9);       // ":CHECK"
constexpr Symbol symAmbiguity = Symbol::fromId(10);  // ":AMBIGUITY"

// Interns the eleven keyword texts (once) so that they hold ids 0 to 10.
// Run at start-up and before any other text is interned.
void internKeywords();

// True when a printed name must be quoted: it is empty or holds a blank.
bool needsQuotes(const std::string& text);
// Writes the text, in double quotes when it is empty or holds a blank.
std::ostream& writeName(std::ostream& os, const std::string& text);
// Writes the symbol's text, quoted as above.
std::ostream& operator<<(std::ostream& os, const Symbol& s);

}  // namespace UKernel

#endif
