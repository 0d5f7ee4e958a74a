/*
 * Turns the front of a text into one term tree. Control runs from ParseStatement down through
 * parseExpression, parseCompareChain, parseProduct and parseUnary to parsePrimary, and
 * parentheses, call arguments and assigned values lead back into parseExpression. The methods
 * share the input, the nesting count and the error text. An empty TermRef tells the caller that no
 * term came back, and a caller that needed an operand then records a message.
 */
#include "expression/parser/Parser.h"

#include "core/StringUtils.h"
#include "core/TextScanner.h"
#include "expression/terms/BinaryTerms.h"
#include "expression/terms/FunctionTerm.h"
#include "expression/terms/LeafTerms.h"

namespace Corvantix::ExpressionUtils
{
namespace
{
const char* const nestingMessage = "Expression nested too deeply";

std::string expectedAfter (char op)
{
    // Wrapping the literal in a std::string first makes + append the character; adding a char to
    // the bare literal would move the pointer instead.
    return std::string ("Expected expression after \"") + op + "\"";
}

bool isQuote (char c) noexcept { return c == '\'' || c == '"' || c == '`'; }

/** Counts one level of parser recursion for as long as it lives. */
struct NestingLevel
{
    explicit NestingLevel (int& n) noexcept : count (n) { ++count; }
    ~NestingLevel() { --count; }
    int& count;
};
}

// A fresh Parser per call starts with no error and zero nesting. It works on the caller's string
// by reference, so after a success the next call with the same string continues at the next
// statement.
void ParseStatement (TermRef& result, std::string& input, std::string& statementText,
                     std::string& error, std::string* resultText)
{
    Parser parser (input, resultText);
    parser.ParseStatement (result, statementText, error);
}

void Parser::fail (const std::string& message)
{
    // The innermost failure reports first and the callers' later messages are dropped: "1 + 2 *"
    // reports the missing operand of "*", not that of "+".
    if (error.empty())
        error = message;
}

// An empty node passes through without a message, so callers need just one test of the result for
// both cases.
TermRef Parser::checkHeight (TermRef node)
{
    if (node && node->GetHeight() > maxTreeHeight)
    {
        fail (nestingMessage);
        return {};
    }
    return node;
}

bool Parser::skipAndScan (char c)
{
    Corvantix::StrTrimLeft (input);
    return Corvantix::ScanChar (input, c);
}

void Parser::ParseStatement (TermRef& result, std::string& statementText, std::string& errorOut)
{
    // One run of separators only: "; ;a" keeps the second ";" and fails.
    Corvantix::StrTrimLeft (input);
    while (Corvantix::ScanChar (input, ';')) {}
    Corvantix::StrTrimLeft (input);

    // Copied once the leading separators are gone, so neither the statement text nor the syntax
    // error message contains them.
    rest = input;
    result.Reset();

    if (input.empty())
    {
        result = TermRef::FromNumber (0.0);
        statementText.clear();
        errorOut = error;
        return;
    }

    // A leading name takes this path: "a > 1 + 2" parses, while "a + 1" stops at the "+" and ends
    // as a syntax error. If parsePrimary fails midway, parseExpression carries on from there, but
    // the message already recorded still fails the statement.
    TermRef term = parsePrimary();
    if (term)
        term = parseCompareChain (term);
    else
        term = parseExpression();

    bool ended = false;
    if (term)
    {
        Corvantix::StrTrimLeft (input);
        ended = input.empty() || Corvantix::ScanChar (input, ';');
    }

    if (ended)
    {
        // Tokens leave only from the front, so the difference in length is the consumed part. For
        // "a = 2; b" that is 8 - 2 = 6 characters, "a = 2;", which is then trimmed to "a = 2".
        std::string consumed = rest.substr (0, rest.size() - input.size());
        Corvantix::StrTrim (consumed);
        while (! consumed.empty() && consumed.back() == ';')
            consumed.pop_back();
        Corvantix::StrTrim (consumed);
        statementText = consumed;
        result = term;
    }
    else
    {
        // Takes effect only if no more specific message stands, as for "1 2", where a complete
        // term is followed by something else. The result stays empty from the Reset above.
        fail ("Syntax error: \"" + rest + "\"");
        statementText = rest;
    }
    errorOut = error;
}

TermRef Parser::parseExpression()
{
    TermRef left = parseProduct();
    if (! left)
        return {};

    // Folding into left groups from the left: "5 - 2 - 1" is (5 - 2) - 1 = 2. Each round can make
    // the tree taller, so the height is checked inside the loop.
    for (;;)
    {
        Corvantix::StrTrimLeft (input);
        char op = 0;
        if (Corvantix::ScanChar (input, '+'))
            op = '+';
        else if (Corvantix::ScanChar (input, '-'))
            op = '-';
        else
            break;

        TermRef right = parseProduct();
        if (! right)
        {
            fail (expectedAfter (op));
            return {};
        }
        left = checkHeight (op == '+' ? left + right : left - right);
        if (! left)
            return {};
    }
    return parseCompareChain (left);
}

// Applies the operators strictly from left to right: "1 || 0 && 0" is (1 || 0) && 0 and gives 0.
// Without an operator, left comes back unchanged.
TermRef Parser::parseCompareChain (TermRef left)
{
    enum class Op { none, gt, ge, lt, le, eq, ne, andOp, orOp };

    for (;;)
    {
        Corvantix::StrTrimLeft (input);
        const char first = input.empty() ? 0 : input[0];
        const char second = input.size() > 1 ? input[1] : 0;
        Op op = Op::none;
        // Only ">" and "<" can stand alone with length 1. A single "=", "!", "&" or "|" leaves op
        // at none and stays in the input for the caller.
        size_t length = 2;

        switch (first)
        {
            case '>': op = second == '=' ? Op::ge : Op::gt; length = second == '=' ? 2 : 1; break;
            case '<': op = second == '=' ? Op::le : Op::lt; length = second == '=' ? 2 : 1; break;
            case '!': if (second == '=') op = Op::ne; break;
            case '=': if (second == '=') op = Op::eq; break;
            case '&': if (second == '&') op = Op::andOp; break;
            case '|': if (second == '|') op = Op::orOp; break;
            default: break;
        }
        if (op == Op::none)
            return left;
        input.erase (0, length);

        TermRef right = parseProduct();
        if (! right)
        {
            fail ("Expected expression after compare operator");
            return {};
        }

        // Gathers the whole sum on the right, so "1 < 2 + 3" compares 1 with 5. Calling
        // parseExpression here would also swallow the following comparisons and group them from
        // the right.
        for (;;)
        {
            Corvantix::StrTrimLeft (input);
            char sumOp = 0;
            if (Corvantix::ScanChar (input, '+'))
                sumOp = '+';
            else if (Corvantix::ScanChar (input, '-'))
                sumOp = '-';
            else
                break;

            TermRef next = parseProduct();
            if (! next)
            {
                fail (expectedAfter (sumOp));
                return {};
            }
            right = checkHeight (sumOp == '+' ? right + next : right - next);
            if (! right)
                return {};
        }

        Term* node = nullptr;
        switch (op)
        {
            case Op::gt:    node = new GreaterThan (left, right); break;
            case Op::ge:    node = new GreaterThanOrEqual (left, right); break;
            case Op::lt:    node = new LessThan (left, right); break;
            case Op::le:    node = new LessThanOrEqual (left, right); break;
            case Op::eq:    node = new Equal (left, right); break;
            case Op::ne:    node = new NotEqual (left, right); break;
            case Op::andOp: node = new LogicAnd (left, right); break;
            case Op::orOp:  node = new LogicOr (left, right); break;
            case Op::none:  break;
        }
        left = checkHeight (TermRef (node));
        if (! left)
            return {};
    }
}

TermRef Parser::parseProduct()
{
    TermRef left = parseUnary();
    if (! left)
        return {};

    // Powers are folded before any "*" or "/": "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2 = 64, and "-2 ^ 2" is 4
    // because parseUnary has already taken the sign.
    while (skipAndScan ('^'))
    {
        TermRef right = parseUnary();
        if (! right)
        {
            fail (expectedAfter ('^'));
            return {};
        }
        left = checkHeight (TermRef (new Power (left, right)));
        if (! left)
            return {};
    }

    for (;;)
    {
        Corvantix::StrTrimLeft (input);
        char op = 0;
        if (Corvantix::ScanChar (input, '*'))
            op = '*';
        else if (Corvantix::ScanChar (input, '/'))
            op = '/';
        else
            return left;

        TermRef right = parseUnary();
        if (! right)
        {
            fail (expectedAfter (op));
            return {};
        }
        // The right operand collects its own powers before it joins the product, so "2 * 3 ^ 2" is
        // 2 * 9 = 18.
        while (skipAndScan ('^'))
        {
            TermRef exponent = parseUnary();
            if (! exponent)
            {
                fail (expectedAfter ('^'));
                return {};
            }
            right = checkHeight (TermRef (new Power (right, exponent)));
            if (! right)
                return {};
        }
        left = checkHeight (op == '*' ? left * right : left / right);
        if (! left)
            return {};
    }
}

TermRef Parser::parseUnary()
{
    // Parentheses, calls, prefix operators and assignments all recurse through this method, so
    // counting here bounds each of them. The destructor takes the level back on every return path.
    NestingLevel level (nesting);
    if (nesting > maxNesting)
    {
        fail (nestingMessage);
        return {};
    }

    Corvantix::StrTrimLeft (input);
    // Signs are taken before numbers are scanned, so "-3" is the negation of 3. The recursive call
    // handles stacked prefixes such as "!-1", and "+" adds no node.
    for (const char op : { '+', '-', '!' })
    {
        if (! Corvantix::ScanChar (input, op))
            continue;

        TermRef operand = parseUnary();
        if (! operand)
        {
            fail (expectedAfter (op));
            return {};
        }
        if (op == '+')
            return operand;
        return checkHeight (op == '-' ? operand->BuildNegate() : operand->BuildLogicNot());
    }

    if (skipAndScan ('('))
    {
        TermRef inner = parseExpression();
        // Without its ")" the parenthesised term is dropped and parsing goes
        // on where it stopped: "(1 2" gives 2.
        if (inner && skipAndScan (')'))
            return inner;
    }

    Corvantix::StrTrimLeft (input);
    if (! input.empty() && isQuote (input[0]))
    {
        std::string text;
        if (! Corvantix::ScanQuoted (input, text))
        {
            fail ("Expected quote character");
            return {};
        }
        return TermRef (new StringTerm (text));
    }

    double number = 0.0;
    if (Corvantix::ScanNumber (input, number))
        return TermRef::FromNumber (number);

    return parsePrimary();
}

// Without a name it returns empty and records nothing, since only the caller knows whether a term
// was required here.
TermRef Parser::parsePrimary()
{
    std::string name;
    if (! Corvantix::ScanIdentifier (input, name))
        return {};

    if (skipAndScan ('('))
    {
        auto* call = new FunctionTerm (name, resultText);
        // Holds the node while arguments are added through the raw pointer, and releases it on the
        // error returns.
        TermRef callRef (call);

        TermRef argument = parseExpression();
        if (! argument)
        {
            // No argument followed by ")" is a call without parameters, "f()". A failed argument
            // as in "f(1 +)" also gets here, but its message is already recorded and fails the
            // statement.
            if (skipAndScan (')'))
                return callRef;
            fail ("Expected parameters after \"" + name + " (\"");
            return {};
        }

        call->AddArgument (argument);
        while (skipAndScan (','))
        {
            argument = parseExpression();
            if (! argument)
            {
                fail ("Expected expression after \",\"");
                return {};
            }
            call->AddArgument (argument);
        }

        if (! skipAndScan (')'))
        {
            fail ("Expected \")\"");
            return {};
        }
        return checkHeight (callRef);
    }

    // "a == b" and "a <= b" are comparisons, "a = b" an assignment.
    Corvantix::StrTrimLeft (input);
    if (input.empty() || input[0] != '=' || (input.size() > 1 && input[1] == '='))
        return TermRef (new SymbolTerm (name));

    input.erase (0, 1);
    // The value takes everything to its right, comparisons included: "1 + a = 2 * 3" assigns 6 to
    // a and gives 7. Recursion makes "a = b = 3" group from the right.
    TermRef value = parseExpression();
    if (! value)
    {
        fail ("Expected expression after \"=\"");
        return {};
    }
    return checkHeight (TermRef (new Assign (TermRef (new SymbolTerm (name)), value)));
}
}
