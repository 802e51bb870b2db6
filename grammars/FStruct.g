// The f-structure notation: FStructLexer turns the text of a request into
// tokens, FStructParser reads the f-structures they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (FStructParserTokenTypes); the tokens section fixes the numbering.

header "pre_include_hpp" {
#include "fstructReader.h"
#include "scanner.h"
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

// Reads f-structures one after another and, as soon as one is complete,
// generates from it: the sentence goes to the caller's results. The
// actions are FStructReader's (fstructReader.h).
class FStructParser extends Parser("ReaderSupport::FStructReader");
options {
    k = 4;
    buildAST = false;
}

tokens {
    LPAREN; RPAREN; TOKEN; OR; MULTIPLE; SL_COMMENT; ML_COMMENT; WS;
}

// The whole input: one or more f-structures, then the end of the input.
// Each f-structure is generated from as soon as it has been read.
fstructs
    :   (   { startFStructure(); }
            fstruct
            { generateFromFStructure(); }
        )+
        EOF
    ;

fstruct
    :   LPAREN fvpairs RPAREN
    ;

fvpairs
    :   ( fvpair )+
    ;

fvpair
{ ReaderSupport::FStructBuilder::Pair pair(fs_); }
    :   LPAREN feature
        { pair.afterFeature(); }
        value RPAREN
    ;

feature
    :   t:TOKEN { fs_.pushFeature(t->getText()); }
    ;

// A nested f-structure, an *OR* group, a *MULTIPLE* group or an atom.
value
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    |   { checkNesting(nesting); }
        orgroup
    |   { checkNesting(nesting); }
        multiplegroup
    |   { checkNesting(nesting); }
        t:TOKEN
        { atom(t->getText()); }
    ;

// Each alternative is read at the pair's path as if it stood alone there.
orgroup
    :   LPAREN OR ( value )+ RPAREN
    ;

// Each element is a parenthesised list of pairs, read into an f-structure
// of its own.
multiplegroup
{ MultipleGroup group(*this); }
    :   LPAREN
        { multipleStarts(); }
        MULTIPLE
        { group.enter(); }
        (   LPAREN
            { group.startElement(); }
            ( fvpair )+
            RPAREN
            { group.endElement(); }
        )+
        RPAREN
        { group.pushElements(); }
    ;


// Bytes 3 to 255, keywords in any case, atoms upper-cased; no literals
// table, the keywords are rules of their own.
class FStructLexer extends Lexer("ReaderSupport::Scanner");
options {
    k = 2;
    charVocabulary = '\3'..'\377';
    caseSensitive = false;
    caseSensitiveLiterals = false;
    testLiterals = false;
}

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

LPAREN      :   '(' ;
RPAREN      :   ')' ;

// "*m" and "*o" choose the keyword, which must then follow in full.
MULTIPLE    :   "*multiple*" ;
OR          :   "*or*" ;

// An atom may not begin with "*"; "=" may begin one but ends it anywhere
// else.
TOKEN
    :   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
         |  '#' | '%' | '(' | ')' | '*' | ';' | '|' )
        (   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
             |  '#' | '%' | '(' | ')' | ';' | '=' | '|' )
        )*
        { ReaderSupport::UpperCase::from(text, _begin); }
    ;
