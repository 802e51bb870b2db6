// Grammar files: TavrinLexer turns the characters of a grammar file into
// tokens, TavrinParser reads the rules, equations and values they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (TavrinParserTokenTypes); the tokens section fixes the numbering of the
// token types, including the ones no rule produces.

header "pre_include_hpp" {
#include <antlr/NoViableAltException.hpp>
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

class TavrinParser extends Parser;
options {
    k = 8;
    buildAST = false;
}

tokens {
    LPAREN; RPAREN; NONSPACED; SPACED; NONSPACEDPARSE; SPACEDPARSE; NT; TOKEN;
    WILDCARD; UNIFY; OVERWRITE; ASSIGNREMOVE; APPEND; POP; NEGATE; CONSTRAIN;
    CONSTRAINTEST; ISOMORPH; CONSTRAIN_NOFILTER; CONSTRAINTEST_NOFILTER;
    ISOMORPH_NOFILTER; OR; EOR; CASE; LAPREN; TEST; DEFINED; UNDEFINED; REMOVE;
    NUMBER; INTEGER; POSITIVE; NOTNUMBER; NOTINTEGER; NOTPOSITIVE; REFERENCE;
    NOT; MULTIPLE; QPAREN; KEY; SL_COMMENT; ML_COMMENT; WS;
}

{
public:
    // Guarded rule activations (equationsgroup, equation, fvalue) open
    // right now; zero between calls of the start rule.
    int nestingDepth() const { return nesting_; }

private:
    int nesting_ = 0;

    // A recursive rule that is already nested too deeply reports a syntax
    // error at its first token instead of descending further; its own
    // recovery then skips to its follow set.
    void checkNesting(const ReaderSupport::NestingGuard& guard)
    {
        if (guard.tooDeep())
            throw ANTLR_USE_NAMESPACE(antlr)NoViableAltException(LT(1), getFilename());
    }

    static bool isArrow(int t)
    {
        return t == NONSPACED || t == SPACED || t == NONSPACEDPARSE || t == SPACEDPARSE;
    }

    // A rule begins "(" category arrow "(" and a first right-hand item.
    // Anything else, an empty right-hand side included, is reported at the
    // rule's "(" and skipped.
    void checkRuleStart()
    {
        const int item = LA(5);
        if (!(LA(1) == LPAREN && LA(2) == NT && isArrow(LA(3)) && LA(4) == LPAREN
              && (item == NT || item == TOKEN || item == WILDCARD)))
            throw ANTLR_USE_NAMESPACE(antlr)NoViableAltException(LT(1), getFilename());
    }
}

// A grammar file: one or more rules, then the end of the file.
rules
    :   ( rule )+
        EOF
    ;

// ( <LHS> arrow ( items ) [ equations ] )
rule
    :   { checkRuleStart(); }
        LPAREN production ( equationsgroup )? RPAREN
    ;

production
    :   leftside
        (   NONSPACED
        |   SPACED
        |   NONSPACEDPARSE
        |   SPACEDPARSE
        )
        LPAREN rightside RPAREN
    ;

leftside
    :   NT
    ;

rightside
    :   (   NT
        |   TOKEN
        |   WILDCARD
        )+
    ;

// A parenthesised list of equations, or a single equation. The generated
// eight-token test takes "(" ")" and "(" "(" with a fourth token other than
// a word as a list; an equation with a parenthesised left path reads
// "(" "(" x1 word.
equationsgroup
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   (   options { generateAmbigWarnings = false; }
        :   { checkNesting(nesting); }
            LPAREN ( equations )* RPAREN
        |   { checkNesting(nesting); }
            equation
        )
    ;

equations
    :   (   options { greedy = true; }
        :   equation
        )+
    ;

equation
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        LPAREN OR ( equationsgroup )+ RPAREN
    |   { checkNesting(nesting); }
        LPAREN EOR ( equationsgroup )+ RPAREN
    |   { checkNesting(nesting); }
        LPAREN CASE path
        (   LPAREN TOKEN equationsgroup RPAREN
        )+
        RPAREN
    |   { checkNesting(nesting); }
        LPAREN lpath
        (   UNIFY
        |   OVERWRITE
        |   ASSIGNREMOVE
        |   APPEND
        |   POP
        |   NEGATE
        |   CONSTRAIN
        |   CONSTRAINTEST
        |   ISOMORPH
        |   CONSTRAIN_NOFILTER
        |   CONSTRAINTEST_NOFILTER
        |   ISOMORPH_NOFILTER
        )
        eqrightside RPAREN
    ;

lpath
    :   path
    ;

rpath
    :   path
    ;

// A register with features, (x1 agr num), or a bare register, x1.
path
    :   LPAREN REFERENCE pathvals RPAREN
    |   REFERENCE
    ;

pathvals
    :   ( TOKEN )+
    ;

// Tried in order; a function call starts "(" word, a value is a word
// followed by ")" or "(" *or* / *not* / *multiple*, a register path is a
// reference followed by ")" or "(" reference.
eqrightside
    :   DEFINED
    |   UNDEFINED
    |   REMOVE
    |   NUMBER
    |   INTEGER
    |   POSITIVE
    |   NOTNUMBER
    |   NOTINTEGER
    |   NOTPOSITIVE
    |   qfs
    |   function
    |   (   options { generateAmbigWarnings = false; }
        :   value
        |   rpath
        )
    ;

value
    :   TOKEN
    |   disjunctivevalue
    |   negativevalue
    |   multiplevalue
    ;

disjunctivevalue
    :   LPAREN OR
        (   NT
        |   TOKEN
        )+
        RPAREN
    ;

negativevalue
    :   LPAREN NOT
        (   NT
        |   TOKEN
        )+
        RPAREN
    ;

multiplevalue
    :   LPAREN MULTIPLE ( TOKEN )+ RPAREN
    ;

// A quoted f-structure: '((num sg) (agr ((per 3))))
qfs
    :   QPAREN fvpairs RPAREN
    ;

fvpairs
    :   ( fvpair )+
    ;

fvpair
    :   LPAREN feature fvalue RPAREN
    ;

feature
    :   TOKEN
    ;

fvalue
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        TOKEN
    |   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    ;

// (name sem cat { KEY option }), e.g. (get-lex (x0 pred) n :lex-id en)
function
    :   LPAREN TOKEN
        // sem: a register path with features, or a word
        (   LPAREN REFERENCE ( TOKEN )+ RPAREN
        |   TOKEN
        )
        // cat: a word, a register path with features, or flat f-structure pairs
        (   TOKEN
        |   LPAREN REFERENCE ( TOKEN )+ RPAREN
        |   QPAREN
            (   LPAREN ( TOKEN )+ TOKEN RPAREN
            )+
            RPAREN
        )
        // options: keyword, then a word, flat f-structure pairs or a register path
        (   KEY
            (   TOKEN
            |   QPAREN
                (   LPAREN ( TOKEN )+ TOKEN RPAREN
                )+
                RPAREN
            |   LPAREN REFERENCE ( TOKEN )+ RPAREN
            )
        )*
        RPAREN
    ;


// The lexer reads bytes 3 to 255 and compares letters lower-cased; token
// texts keep their case unless a rule upper-cases them. Keywords are rules
// of their own, so there is no literals table.
class TavrinLexer extends Lexer;
options {
    k = 4;
    charVocabulary = '\3'..'\377';
    caseSensitive = false;
    caseSensitiveLiterals = false;
    testLiterals = false;
}

{
public:
    // The "=i" and "=i'" rules under their long-standing operation names.
    void mISOMOPH(bool createToken) { mISOMORPH(createToken); }
    void mISOMOPH_NOFILTER(bool createToken) { mISOMORPH_NOFILTER(createToken); }

private:
    ReaderSupport::RuleScratch ruleScratch;
}

// Rules decided by their first character alone.

WS
    :   (   ' '
        |   '\t'
        |   '\f'
        |   '\n'                                    { newline(); }
        |   '\r' ( options { greedy = true; } : '\n' )?  { newline(); }
        )
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// ";" to the end of the line; the line end is required.
SL_COMMENT
    :   ';' ( ~( '\n' | '\r' ) )*
        (   '\n'
        |   '\r' ( options { greedy = true; } : '\n' )?
        )
        { newline(); $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// "#|" ... "|#", not nested; line ends inside are counted.
ML_COMMENT
    :   "#|"
        (   options { generateAmbigWarnings = false; }
        :   { LA(2) != '#' }? '|'
        |   '\r' '\n'   { newline(); }
        |   '\r'        { newline(); }
        |   '\n'        { newline(); }
        |   ~( '|' | '\n' | '\r' )
        )*
        "|#"
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

WILDCARD    :   '%' ;
LPAREN      :   '(' ;
RPAREN      :   ')' ;

KEY
    :   ':' ( "lex-id" | "check" | "ambiguity" )
        { ruleScratch.upcase($getText); $setText(ruleScratch.text); }
    ;

APPEND      :   '>' ;

// Rules chosen on a prefix; once chosen, a rule reads its whole form or
// fails. The generated choice tests longer prefixes first and, among equal
// lengths, follows the order below. ANTLR reports the overlaps of the
// keywords with TOKEN ("*def..." is also a word) and of "<-->" with NT as
// lexical nondeterminism: they are intended and settled by that order.

NONSPACEDPARSE  :   "<-->" ;
DEFINED         :   "*defined*" ;
UNDEFINED       :   "*undefined*" ;
REMOVE          :   "*remove*" ;
NUMBER          :   "*number*" ;
INTEGER         :   "*integer*" ;
POSITIVE        :   "*positive*" ;
OR              :   "*or*" ;
EOR             :   "*eor*" ;

// "*not" is settled by the characters after it: "-n", "-i" and "-p" begin
// the three negated checks, anything else is read as "*not*".
NOTNUMBER       :   { LA(5) == '-' && LA(6) == 'n' }? "*not-number*" ;
NOTINTEGER      :   { LA(5) == '-' && LA(6) == 'i' }? "*not-integer*" ;
NOTPOSITIVE     :   { LA(5) == '-' && LA(6) == 'p' }? "*not-positive*" ;
NOT             :   "*not*" ;

MULTIPLE        :   "*multiple*" ;
CASE            :   "*case*" ;
TEST            :   "*test*" ;
SPACED          :   "==>" ;
NONSPACED       :   "-->" ;
SPACEDPARSE     :   "<==>" ;

// <name>: the brackets are dropped and the name upper-cased; line ends in
// a name belong to it and are not counted.
NT
    :   '<'! ( ~( ' ' | '=' | '>' ) )+ '>'!
        { ruleScratch.upcase($getText); $setText(ruleScratch.text); }
    ;

CONSTRAIN_NOFILTER      :   "=c'" ;
CONSTRAINTEST_NOFILTER  :   "=t'" ;
ISOMORPH_NOFILTER       :   "=i'" ;
QPAREN                  :   "'(" ;
ASSIGNREMOVE            :   "==" ;
OVERWRITE               :   "<=" ;
NEGATE                  :   "=n" ;
CONSTRAIN               :   "=c" ;
CONSTRAINTEST           :   "=t" ;
ISOMORPH                :   "=i" ;

// x12: the register number's digits as written, without the "x".
REFERENCE
    :   'x'! ( '0'..'9' )+
    ;

UNIFY   :   '=' ;
POP     :   '<' ;

// A bare word (upper-cased, one leading apostrophe dropped) or a word in
// double quotes (quotes dropped, case kept, may span lines, which are not
// counted). The first character of a bare word is matched in two parts
// (letters, everything else) so that a wrong character after the
// apostrophe is reported as one unexpected character rather than with the
// whole list of characters a word may begin with.
TOKEN
    :   ( '\''! )?
        (   'a'..'z'
        |   ~(  ' ' | '\t' | '\f' | '\n' | '\r' | '"' | '|' | '#' | '%' | '('
             |  ')' | ';' | '<' | '=' | '>' | '\'' | ':' | 'a'..'z' )
        )
        (   ~(  ' ' | '\t' | '\f' | '\n' | '\r' | '"' | '|' | '#' | '%' | '('
             |  ')' | ';' | '<' | '=' | '>' )
        )*
        { ruleScratch.upcase($getText); $setText(ruleScratch.text); }
    |   '"'! ( ~'"' )* '"'!
    ;
