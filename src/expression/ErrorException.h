#pragma once

#include <exception>
#include <string>

namespace Corvantix
{
/** The one exception through which the expression language reports an error.

    It carries only the English sentence that names the failing function or
    construct; the evaluator's entry points catch it and hand the text to the
    caller. */
class ErrorException : public std::exception
{
public:
    explicit ErrorException (std::string text) : message (std::move (text)) {}

    const char* what() const noexcept override { return message.c_str(); }

    const std::string& GetMessage() const noexcept { return message; }

private:
    std::string message;
};
}
