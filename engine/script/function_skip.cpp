// TKSInterpreterFunction: the skip walk over statements not taken. It reads
// the same grammar as the statement runner without running anything.
#include "script/function.h"


// Entered just after a block opener (depth 1); every nested opener raises the depth, and the
// matching 'end' is consumed before returning.
void TKSInterpreterFunction::skipToMatchingEnd()
{
    int depth = 1;
    for (;;) {
        if (cc_ == tok::EndOfText)
            expected("'end'");
        if (opensBlock(cc_)) {
            ++depth;
        } else if (cc_ == tok::End && --depth == 0) {
            nextToken();
            return;
        }
        nextToken();
    }
}

// Skips statements and semicolons until the given token. The cur_ == before check forces progress
// when skipStatement consumed nothing, for example on a stray 'then'.
void TKSInterpreterFunction::skipUntil(int code, std::string_view expectedText)
{
    while (cc_ != code) {
        if (cc_ == tok::EndOfText)
            expected(expectedText);
        const int before = cur_;
        if (cc_ == tok::Semicolon)
            nextToken();
        else
            skipStatement();
        if (cur_ == before)
            nextToken();
    }
}

// Consumes any run of operand and operator tokens without checking their order, and stops at the
// first other token such as a keyword or ';'.
void TKSInterpreterFunction::skipExpression()
{
    for (;;) {
        switch (cc_) {
        case tok::Identifier:
        case tok::IntegerLit:
        case tok::FloatLit:
        case tok::StringLit:
        case tok::True:
        case tok::False:
        case tok::Not:
        case tok::Star:
        case tok::Slash:
        case tok::Div:
        case tok::Mod:
        case tok::And:
        case tok::Plus:
        case tok::Minus:
        case tok::Or:
        case tok::Equal:
        case tok::Greater:
        case tok::Less:
        case tok::NotEqual:
        case tok::GreaterEqual:
        case tok::LessEqual:
        case tok::LParen:
        case tok::RParen:
        case tok::Comma:
        case tok::Dot:
        case tok::Colon:
        case tok::LBracket:
        case tok::RBracket:
        case tok::DotDot:
            nextToken();
            break;
        case tok::EndOfText: expected("'end'");
        default: return;
        }
    }
}

void TKSInterpreterFunction::skipStatement()
{
    checkNativeStack();
    switch (cc_) {
    case tok::Begin:
    case tok::Try:
    // try and case bodies end with their own 'end', so they are skipped like begin blocks.
    case tok::Case:
        nextToken();
        skipToMatchingEnd();
        return;
    case tok::If:
        nextToken();
        skipExpression();
        if (cc_ != tok::Then)
            expected("'then'");
        nextToken();
        // Because the inner statement is skipped first, a following 'else' is taken by the
        // innermost if.
        skipStatement();
        if (cc_ == tok::Else) {
            nextToken();
            skipStatement();
        }
        return;
    case tok::While:
    case tok::For:
        // The loop header is passed token by token up to 'do', whatever it contains.
        while (cc_ != tok::Do) {
            if (cc_ == tok::EndOfText)
                expected("'end'");
            nextToken();
        }
        nextToken();
        skipStatement();
        return;
    case tok::Repeat:
        nextToken();
        // The body is skipped up to 'until', which is then passed and followed by its condition.
        skipUntil(tok::Until, "'until'");
        nextToken();
        skipExpression();
        return;
    case tok::Raise:
    case tok::Break:
    case tok::Continue:
    case tok::Exit:
        nextToken();
        skipExpression();
        return;
    case tok::EndOfText: expected("'end'");
    default: skipExpression(); return;
    }
}
