#pragma once

#include "expression/terms/Term.h"

#include <string>

namespace Corvantix::ExpressionUtils
{
/** Parses one statement from the front of input into a tree and consumes it
    with the ";" that ends it. On return result holds the tree or is empty,
    statementText the statement's text (the whole rest of the input after a
    syntax error) and error the first message recorded (any message means the
    statement failed, even when a tree came back). resultText is handed to
    every call in the tree. */
void ParseStatement (TermRef& result, std::string& input, std::string& statementText,
                     std::string& error, std::string* resultText);

/** The recursive-descent parser of the expression language.

    The grammar is its own: a statement that begins with a name is a primary
    (the name, a call or an assignment) followed only by comparison and logic
    operators, so arithmetic on a leading name needs parentheses; all eight
    comparison and logic operators share one precedence level; unary binds
    tighter than "^", which is left-associative. Accepted tokens are erased
    from the front of the input. The first message recorded wins. Nesting and
    tree height are bounded so that a hostile text cannot overflow the stack,
    here or when the tree is evaluated and freed. */
class Parser
{
public:
    /** Deepest nesting of parentheses, calls, prefix operators and assignments. */
    static constexpr int maxNesting = 400;
    /** Tallest tree the parser builds (a long operator chain is as tall as it is long). */
    static constexpr int maxTreeHeight = 2000;

    Parser (std::string& input, std::string* resultText) noexcept : input (input), resultText (resultText) {}

    void ParseStatement (TermRef& result, std::string& statementText, std::string& error);

private:
    TermRef parseExpression();
    TermRef parseCompareChain (TermRef left);
    TermRef parseProduct();
    TermRef parseUnary();
    TermRef parsePrimary();

    /** Records the message unless one stands already. */
    void fail (const std::string& message);
    /** The node itself, or nothing (with a message) when it is too tall. */
    TermRef checkHeight (TermRef node);
    bool skipAndScan (char c);

    std::string rest;
    std::string error;
    std::string& input;
    std::string* resultText;
    int nesting = 0;
};
}
