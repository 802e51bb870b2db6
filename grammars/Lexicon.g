// Lexicon files: LexiconLexer turns the characters of a lexicon file into
// tokens, LexiconParser reads the entries they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (LexiconParserTokenTypes); the tokens section fixes the numbering,
// including STRING_TOKEN, which the lexer never produces (quoted words are
// TOKEN).

header "pre_include_hpp" {
#include "lexiconReader.h"
#include "scanner.h"
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

// Reads lexicon entries into the target lexicon, entry by entry. The
// actions are LexiconReader's (lexiconReader.h).
class LexiconParser extends Parser("ReaderSupport::LexiconReader");
options {
    k = 3;
    buildAST = false;
}

tokens {
    LPAREN; TOKEN; RPAREN; STRING_TOKEN; OR; NOT; SL_COMMENT; WS; ESC;
}

// The whole file: one or more entries, then the end of the file.
lexentries
    :   (   { entryStarts(); }
            lexentry
            { endEntry(); }
        )+
        { endLexicon(); }
        EOF
    ;

// (word ((cat category) pair ...))
lexentry
    :   LPAREN w:TOKEN
        LPAREN LPAREN k:TOKEN c:TOKEN RPAREN
        { startEntry(w->getText(), k->getText(), c->getText()); }
        ( fvpair )+
        RPAREN RPAREN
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

// A word, a nested list of pairs, an *OR* group or a *NOT* group.
// STRING_TOKEN is the type set aside for quoted words; the lexer delivers
// them as TOKEN.
value
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        t:TOKEN
        { atom(t->getText()); }
    |   { checkNesting(nesting); }
        s:STRING_TOKEN
        { atom(s->getText()); }
    |   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    |   { checkNesting(nesting); }
        orgroup
        { storeGroup(true); }
    |   { checkNesting(nesting); }
        notgroup
        { storeGroup(false); }
    ;

orgroup
    :   LPAREN OR
        { startGroup(UKernel::symOr); }
        ( t:TOKEN { orWord(t->getText()); } )+
        RPAREN
        { endGroup(); }
    ;

notgroup
    :   LPAREN NOT
        { startGroup(UKernel::symNot); }
        t:TOKEN
        { groupWord(t->getText()); }
        RPAREN
        { endGroup(); }
    ;


// Bytes 3 to 255, keywords in any case, bare words upper-cased, quoted
// words as written; no literals table, the keywords are rules of their own.
class LexiconLexer extends Lexer("ReaderSupport::Scanner");
options {
    k = 5;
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

LPAREN      :   '(' ;
RPAREN      :   ')' ;

// ";" to the end of the line; the line end is required.
SL_COMMENT
    :   ';' ( ~( '\n' | '\r' ) )*
        (   '\n'
        |   '\r' ( options { greedy = true; } : '\n' )?
        )
        { newline(); $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// A keyword ends with its closing "*"; "*orx" and "*nota*" are words.
// ANTLR reports the overlap of NOT, OR and ESC with TOKEN as lexical
// nondeterminism; the generated choice tries the longer prefix first.
NOT         :   "*not*" ;
OR          :   "*or*" ;

// A backslash escape standing outside a quoted word.
ESC         :   '\\' ( '"' | '\\' ) ;

// A word in double quotes (quotes dropped, case kept, escapes kept as
// written, line ends not counted) or a bare word (upper-cased; "<", "="
// and ">" may begin one but end it anywhere else).
TOKEN
    :   '"'!
        (   ~( '"' | '\\' )
        |   '\\' ( '"' | '\\' )
        )*
        '"'!
    |   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
         |  '"' | '#' | '%' | '(' | ')' | ';' | '|' )
        (   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
             |  '"' | '#' | '%' | '(' | ')' | ';' | '|' | '<' | '=' | '>' )
        )*
        { ReaderSupport::UpperCase::from(text, _begin); }
    ;
