/*
 * Turns printed text into kernel values, f-structures and paths for tests, and prints them back.
 * tokenize splits text into parentheses, quoted strings and words. A Parser then walks those
 * tokens with a cursor: peek looks ahead without moving, and next consumes a token or throws at
 * the end. V and F each read from a fresh Parser.
 */
#include "kernel_text.h"

#include <stdexcept>
#include <vector>

using namespace UKernel;

namespace testutil {

namespace {

std::vector<std::string> tokenize(const std::string& s) {
  std::vector<std::string> t;
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
    } else if (c == '(' || c == ')') {
      t.push_back(std::string(1, c));
      ++i;
    } else if (c == '"') {
      // A quoted token keeps its quotes here; sym strips them later, so a quoted "(" becomes the
      // text ( and not a parenthesis.
      std::size_t j = s.find('"', i + 1);
      t.push_back(s.substr(i, j - i + 1));
      i = j + 1;
    } else {
      // A word ends at a blank, a newline or a parenthesis, but not at a tab.
      std::size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != '(' && s[j] != ')' &&
             s[j] != '\n')
        ++j;
      t.push_back(s.substr(i, j - i));
      i = j;
    }
  }
  return t;
}

Symbol sym(const std::string& tok) {
  if (tok == "*OR*") return symOr;
  if (tok == "*NOT*") return symNot;
  if (tok == "*MULTIPLE*") return symMultiple;
  if (tok == "[]") return Symbol(Symbol::codeBox);
  if (tok == "?") return Symbol();
  // Keyword checks above run on the token with its quotes, so a quoted *OR* stays plain text.
  if (tok.size() >= 2 && tok[0] == '"') return Symbol(tok.substr(1, tok.size() - 2));
  return Symbol(tok);
}

bool isKeyword(const std::string& tok) {
  return tok == "*OR*" || tok == "*NOT*" || tok == "*MULTIPLE*";
}

struct Parser {
  std::vector<std::string> t;
  std::size_t p = 0;
  const std::string& peek(std::size_t k = 0) const {
    // Past the end, peek gives an empty token, which equals neither "(" nor any keyword, so
    // look-ahead never throws.
    static const std::string end;
    return p + k < t.size() ? t[p + k] : end;
  }
  std::string next() {
    if (p >= t.size()) throw std::runtime_error("unexpected end");
    return t[p++];
  }
  void expect(const std::string& s) {
    std::string n = next();
    if (n != s) throw std::runtime_error("expected " + s + " got " + n);
  }

  void value(Value& v, Value::Node* parent) {
    if (peek() == "(") {
      next();
      Symbol k = sym(next());
      // The group's keyword becomes a node, and each member is inserted beneath it, recursing for
      // nested groups, up to the matching ")".
      Value::Node* n = v.insert(Value::diterator(nullptr, parent), k).node;
      while (peek() != ")") value(v, n);
      next();
    } else {
      v.insert(Value::diterator(nullptr, parent), sym(next()));
    }
  }

  // Is the "(" at the cursor the start of a value group?
  bool valueGroupAhead() const {
    if (peek() != "(" || !isKeyword(peek(1))) return false;
    const std::string& a = peek(2);
    if (a != "(") return true;
    // "(*OR* N V)" is a group because its third token is N. "(*OR* ((A 1)) ((A 2)))" is not,
    // because its fourth token "(" is no keyword. "(*OR* (*NOT* A) B)" is a group, with a keyword
    // fourth and A fifth.
    return isKeyword(peek(3)) && peek(4) != "(";
  }

  // "(" items ")" into node n.
  void items(FStruc& f, FStruc::Node* n) {
    expect("(");
    if (isKeyword(peek())) {
      Symbol k = sym(next());
      // Each parenthesised alternative gets its own node, labelled with the keyword.
      while (peek() == "(") {
        FStruc::Node* m =
            f.tree.insert(FStruc::diterator(nullptr, n), Feature(k)).node;
        items(f, m);
      }
    } else {
      while (peek() == "(") pair(f, n);
    }
    expect(")");
  }

  void pair(FStruc& f, FStruc::Node* n) {
    expect("(");
    Symbol name = sym(next());
    FStruc::Node* c =
        f.tree.insert(FStruc::diterator(nullptr, n), Feature(name)).node;
    if (peek() != "(" || valueGroupAhead()) {
      Value v;
      value(v, nullptr);
      c->value.setValue(&v);
    } else {
      items(f, c);
    }
    expect(")");
  }
};

}  // namespace

Value V(const std::string& text) {
  Parser ps;
  ps.t = tokenize(text);
  Value v;
  ps.value(v, nullptr);
  return v;
}

FStruc F(const std::string& text, const char* label) {
  Parser ps;
  ps.t = tokenize(text);
  FStruc f{Symbol(std::string(label))};
  // "?" gives the empty label, as in sym.
  if (std::string(label) == "?") f.label = Symbol();
  if (ps.peek() != "(") {
    Value v;
    ps.value(v, nullptr);
    f.tree.root->value.setValue(&v);
    return f;
  }
  ps.items(f, f.tree.root);
  return f;
}

Path P(const std::string& names) {
  Path p;
  std::istringstream in(names);
  std::string w;
  while (in >> w) p.push_back(Feature(sym(w)));
  return p;
}

std::string str(const Value& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

std::string str(const FStruc& f, bool indented) {
  // The print flag is shared, so it is restored to keep other printing unchanged.
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = indented;
  std::ostringstream os;
  os << f;
  FStruc::indentPrint = saved;
  return os.str();
}

}  // namespace testutil
