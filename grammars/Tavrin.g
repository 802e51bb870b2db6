// Grammar files: TavrinLexer turns the characters of a grammar file into
// tokens, TavrinParser reads the rules, equations and values they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (TavrinParserTokenTypes); the tokens section fixes the numbering of the
// token types, including the ones no rule produces.

header "pre_include_hpp" {
#include "grammarReader.h"
#include "scanner.h"
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

// Every decision looks at no more tokens than it needs: two, except the
// choice between a list of equations and a single equation, which reads
// the fourth token itself (groupListAhead). Generated decisions read all k
// tokens of their test before any action runs, so a larger k would let a
// lexical error a few tokens past a complete equation abort the decision
// and lose that equation.
class TavrinParser extends Parser("ReaderSupport::GrammarReader");
options {
    k = 2;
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

// A grammar file: one or more rules, then the end of the file.
rules
    :   (   { beginRule(); }
            rule
            { endRule(); }
        )+
        { grammarRead(); }
        EOF
    ;

// ( <LHS> arrow ( items ) [ equations ] )
rule
    :   { checkRuleStart(); }
        LPAREN production ( equationsgroup )? RPAREN
    ;

// The rule goes into the grammar once its right-hand side is complete;
// "-->" and "<-->" make it lexical.
production
{ bool lexical = false; }
    :   leftside
        (   NONSPACED       { lexical = true; }
        |   SPACED
        |   NONSPACEDPARSE  { lexical = true; }
        |   SPACEDPARSE
        )
        LPAREN rightside RPAREN
        { ruleHeadRead(lexical); }
    ;

leftside
    :   n:NT { leftSide(n->getText()); }
    ;

rightside
    :   (   n:NT        { rhsItem(n->getText(), true); }
        |   t:TOKEN     { rhsItem(t->getText(), false); }
        |   w:WILDCARD  { wildcardItem(w->getText()); }
        )+
    ;

// A parenthesised list of equations, or a single equation.
equationsgroup
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   (   options { generateAmbigWarnings = false; }
        :   { groupListAhead() }?
            { checkNesting(nesting); }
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

// A group opens its block on the stack, each alternative or branch opens a
// sequence block above it; each block goes to the one below it when its
// closing ")" has been read. A leaf equation is built after its ")".
equation
{
    ReaderSupport::NestingGuard nesting(nesting_);
    CaseGroup caseGroup;
    beginEquation();
}
    :   { checkNesting(nesting); }
        LPAREN OR
        { openOr(); }
        (   { openAlternative(); }
            equationsgroup
            { closeBlock(); }
        )+
        RPAREN
        { closeBlock(); }
    |   { checkNesting(nesting); }
        LPAREN EOR
        { openEor(); }
        (   { openAlternative(); }
            equationsgroup
            { closeBlock(); }
        )+
        RPAREN
        { closeBlock(); }
    |   { checkNesting(nesting); }
        LPAREN CASE
        { pathSide = 0; }
        path
        { openCase(caseGroup); }
        (   { openAlternative(); }
            LPAREN label:TOKEN equationsgroup RPAREN
            { closeCaseBranch(caseGroup, label->getText()); }
        )+
        RPAREN
        { closeCase(caseGroup); }
    |   { checkNesting(nesting); }
        LPAREN lpath
        { operatorAt(LT(1)); }
        (   UNIFY                   { operatorRead(UNIFY); }
        |   OVERWRITE               { operatorRead(OVERWRITE); }
        |   ASSIGNREMOVE            { operatorRead(ASSIGNREMOVE); }
        |   APPEND                  { operatorRead(APPEND); }
        |   POP                     { operatorRead(POP); }
        |   NEGATE                  { operatorRead(NEGATE); }
        |   CONSTRAIN               { operatorRead(CONSTRAIN); }
        |   CONSTRAINTEST           { operatorRead(CONSTRAINTEST); }
        |   ISOMORPH                { operatorRead(ISOMORPH); }
        |   CONSTRAIN_NOFILTER      { operatorRead(CONSTRAIN_NOFILTER); }
        |   CONSTRAINTEST_NOFILTER  { operatorRead(CONSTRAINTEST_NOFILTER); }
        |   ISOMORPH_NOFILTER       { operatorRead(ISOMORPH_NOFILTER); }
        )
        eqrightside RPAREN
        { equationRead(); }
    ;

lpath
    :   { leftPathStarts(); }
        path
    ;

rpath
    :   { rightPathStarts(); }
        path
    ;

// A register with features, (x1 agr num), or a bare register, x1.
path
    :   LPAREN r:REFERENCE { pathRegister(r); }
        pathvals RPAREN
    |   s:REFERENCE { setRegister(s); }
    ;

pathvals
    :   ( t:TOKEN { pathValue(t->getText()); } )+
    ;

// Tried in order; a function call starts "(" word, a value is a word
// followed by ")" or "(" *or* / *not* / *multiple*, a register path is a
// reference followed by ")" or "(" reference.
eqrightside
    :   { debugLine("Rightside *defined*"); }       DEFINED     { rhsKind = rsDefined; }
    |   { debugLine("Rightside *undefined*"); }     UNDEFINED   { rhsKind = rsUndefined; }
    |   { debugLine("Rightside *remove*"); }        REMOVE      { rhsKind = rsRemove; }
    |   { debugLine("Rightside *number*"); }        NUMBER      { rhsKind = rsNumber; }
    |   { debugLine("Rightside *integer*"); }       INTEGER     { rhsKind = rsInteger; }
    |   { debugLine("Rightside *positive*"); }      POSITIVE    { rhsKind = rsPositive; }
    |   { debugLine("Rightside *not-number*"); }    NOTNUMBER   { rhsKind = rsNotNumber; }
    |   { debugLine("Rightside *not-integer*"); }   NOTINTEGER  { rhsKind = rsNotInteger; }
    |   { debugLine("Rightside *not-positive*"); }  NOTPOSITIVE { rhsKind = rsNotPositive; }
    |   { debugLine("Rightside fs"); }              qfs         { rhsKind = rsQuotedFS; }
    |   { debugLine("Before Rightside function"); } function    { rhsKind = rsFunction; }
    |   (   options { generateAmbigWarnings = false; }
        :   { valueAhead() }?
            { debugLine("Rightside value"); }       value       { rhsKind = rsValue; }
        |   { pathAhead() }?
            { debugLine("Rightside path"); }        rpath       { rhsKind = rsPath; }
        )
    ;

value
    :   t:TOKEN                 { atomValue(t->getText()); }
    |   disjunctivevalue        { debug("Disjunctive value\n"); }
    |   negativevalue           { debug("Negative value\n"); }
    |   multiplevalue           { debug("Multiple value\n"); }
    ;

// The members of a group value are words; a category stands in it as the
// word <NAME>.
disjunctivevalue
    :   { debugLine("In *OR* value"); }
        LPAREN OR
        { beginGroupValue(UKernel::symOr); }
        (   n:NT        { groupMember("<" + n->getText() + ">"); }
        |   t:TOKEN     { groupMember(t->getText()); }
        )+
        RPAREN
        { currentValue.compact(); }
    ;

negativevalue
    :   { debugLine("In *NOT* value"); }
        LPAREN NOT
        { beginGroupValue(UKernel::symNot); }
        (   n:NT        { groupMember("<" + n->getText() + ">"); }
        |   t:TOKEN     { groupMember(t->getText()); }
        )+
        RPAREN
        { currentValue.compact(); }
    ;

// A stack of atoms, the first on top.
multiplevalue
    :   { debugLine("In *MULTIPLE* value"); }
        LPAREN MULTIPLE
        { beginGroupValue(UKernel::symMultiple); }
        ( t:TOKEN { groupMember(t->getText()); } )+
        RPAREN
    ;

// A quoted f-structure: '((num sg) (agr ((per 3))))
qfs
    :   { beginQuotedFS(); }
        QPAREN fvpairs RPAREN
    ;

fvpairs
    :   ( fvpair )+
    ;

fvpair
{ ReaderSupport::FStructBuilder::Pair pair(fs_); }
    :   LPAREN feature
        { pair.afterFeature(); }
        fvalue RPAREN
    ;

feature
    :   t:TOKEN { fs_.pushFeature(t->getText()); }
    ;

fvalue
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        t:TOKEN { pairValue(t->getText()); }
    |   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    ;


// (name sem cat { KEY option }), e.g. (get-lex (x0 pred) n :lex-id en).
// A call has two positional arguments, sem and cat, then its options in
// the order written.
function
    :   LPAREN
        { beginFunction(); }
        name:TOKEN
        { functionNamed(name); }
        // sem: a register path with features, or a word
        (   LPAREN semRef:REFERENCE
            { beginSemPath(semRef); }
            ( semFeature:TOKEN { pathArgFeature(semFeature->getText()); } )+
            RPAREN
        |   semWord:TOKEN
            { semAtom(semWord->getText()); }
        )
        // cat: a word, a register path with features, or flat f-structure pairs
        (   catWord:TOKEN
            { catAtom(catWord->getText()); }
        |   LPAREN catRef:REFERENCE
            { beginCatPath(catRef); }
            ( catFeature:TOKEN { pathArgFeature(catFeature->getText()); } )+
            RPAREN
        |   QPAREN
            { beginCatFS(); }
            (   LPAREN
                { beginArgPair(); }
                (   catPairFeature:TOKEN
                    { argPairFeature(catPairFeature->getText()); }
                )+
                catPairValue:TOKEN
                { fsArgValue(catPairValue->getText()); }
                RPAREN
            )+
            RPAREN
        )
        // options: keyword, then a word, flat f-structure pairs or a register path
        (   key:KEY
            (   optWord:TOKEN
                { optionValue(key->getText(), optWord->getText()); }
            |   QPAREN
                { optionFS(key->getText()); }
                (   LPAREN
                    { beginArgPair(); }
                    (   optPairFeature:TOKEN
                        { argPairFeature(optPairFeature->getText()); }
                    )+
                    optPairValue:TOKEN
                    { fsArgValue(optPairValue->getText()); }
                    RPAREN
                )+
                RPAREN
            |   LPAREN optRef:REFERENCE
                { optionPath(key, optRef); }
                ( optFeature:TOKEN { pathArgFeature(optFeature->getText()); } )+
                RPAREN
            )
        )*
        RPAREN
    ;


// The lexer reads bytes 3 to 255 and compares letters lower-cased; token
// texts keep their case unless a rule upper-cases them. Keywords are rules
// of their own, so there is no literals table.
class TavrinLexer extends Lexer("ReaderSupport::Scanner");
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
        { ReaderSupport::UpperCase::from(text, _begin); }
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
        { ReaderSupport::UpperCase::from(text, _begin); }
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
        { ReaderSupport::UpperCase::from(text, _begin); }
    |   '"'! ( ~'"' )* '"'!
    ;
