/*
 * Keeps the texts of the built-in codes and interns every other text through the toolbox's
 * process-wide dictionary. The keyword texts are interned ahead of anything else, once, so that
 * they hold the ids the header fixes. A static initializer interns them, and so does the first
 * text constructor if that initializer has not run yet. read sends negative ids to the code table
 * and all others to the dictionary.
 */
#include "symbol.h"

#include "toolbox/tokenDict.h"

namespace UKernel {

const std::string strUnknown("?");
const std::string strBox("[]");
const std::string strPop("<");
const std::string strPush(">");
const std::string strRemoveAssign("==");
const std::string strAssign("<=");
const std::string strIsoNoFilter("=i'");
const std::string strIso("=i");
const std::string strTestNoFilter("=t'");
const std::string strTest("=t");
const std::string strConstrainNoFilter("=c'");
const std::string strConstrain("=c");
const std::string strPseudoUnify("=");
const std::string strNot("*NOT*");
const std::string strOr("*OR*");
const std::string strMultiple("*MULTIPLE*");
const std::string strRemove("*REMOVE*");
const std::string strUndefined("*UNDEFINED*");
const std::string strDefined("*DEFINED*");
const std::string strNotPositive("*NOT-POSITIVE*");
const std::string strNotInteger("*NOT-INTEGER*");
const std::string strNotNumber("*NOT-NUMBER*");
const std::string strPositive("*POSITIVE*");
const std::string strInteger("*INTEGER*");
const std::string strNumber("*NUMBER*");

namespace {

// Indexed by -id - 1, so the entries follow the codes from -1 down: codeIso, which is -8, reads
// entry 7, strIso.
const std::string* const codeTexts[25] = {
    &strUnknown,           &strBox,         &strPop,         &strPush,
    &strRemoveAssign,      &strAssign,      &strIsoNoFilter, &strIso,
    &strTestNoFilter,      &strTest,        &strConstrainNoFilter,
    &strConstrain,         &strPseudoUnify, &strNot,         &strOr,
    &strMultiple,          &strRemove,      &strUndefined,   &strDefined,
    &strNotPositive,       &strNotInteger,  &strNotNumber,   &strPositive,
    &strInteger,           &strNumber};

Toolbox::TokenDict<std::string>& dict() {
  return Toolbox::TokenID<std::string>::dict();
}

}  // namespace

void internKeywords() {
  static const bool done = [] {
    static const char* const texts[] = {
        "NIL",     "%",          "VALUE",   "SEM-VALUE", "CAT",        "LEX-ID",
        "GET-LEX", "GET-LEX-FS", ":LEX-ID", ":CHECK",    ":AMBIGUITY"};
    // The order of these texts is the order of the ids symNull to symAmbiguity in the header.
    for (const char* t : texts) dict().addToken(t);
    return true;
  }();
  (void)done;
}

// Start-up: the keyword symbols are interned before main runs.
[[maybe_unused]] static const bool keywordsInterned = (internKeywords(), true);

// Interning the keywords first covers symbols built during another file's static initialization,
// before keywordsInterned has run, which would otherwise take id 0.
Symbol::Symbol(const std::string& text) : id(0) {
  internKeywords();
  id = dict().addToken(text);
}

const std::string& Symbol::read() const {
  if (id < 0) return *codeTexts[-id - 1];
  return dict().text(id);
}

// An empty name is quoted so that it still prints as something.
bool needsQuotes(const std::string& text) {
  return text.empty() || text.find(' ') != std::string::npos;
}

std::ostream& writeName(std::ostream& os, const std::string& text) {
  if (needsQuotes(text)) return os << '"' << text << '"';
  return os << text;
}

std::ostream& operator<<(std::ostream& os, const Symbol& s) {
  return writeName(os, s.read());
}

}  // namespace UKernel
