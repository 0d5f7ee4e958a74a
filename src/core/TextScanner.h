#pragma once

#include <string>

/*  Scanner steps that consume tokens from the front of a byte string holding
    the rest of an input line; the expression parser reads its whole input
    with them. Each step looks at the start of the text and, when its token is
    there, removes it, hands it out and answers true; otherwise it answers
    false. White space is the space and the codes 9 to 13. */
namespace Corvantix
{
/** True and removes the first character when it equals c; no white space is
    skipped. */
bool ScanChar (std::string& text, char c);

/** Removes leading white space, then moves an identifier into identifier: an
    ASCII letter, '_' or '.' followed by letters, digits, '_' and '|'. False
    (identifier unchanged) when the text does not start with one. */
bool ScanIdentifier (std::string& text, std::string& identifier);

/** Removes leading white space, then reads a text between two equal quote
    characters (single, double or back quote); there are no escapes, so the
    quoted text cannot hold its own quote. The content goes to content and
    everything through the closing quote is removed. False and nothing else
    changes when there is no opening quote or no closing one. */
bool ScanQuoted (std::string& text, std::string& content);

/** As ScanQuoted with single or double quotes only; the next single or
    double quote closes, whichever of the two it is. */
bool ScanQuotedAny (std::string& text, std::string& content);

/** Removes leading white space, then reads a number by the system's number
    syntax (StrToDouble: also binary, hexadecimal, inf and nan) and removes
    exactly its characters. False with value NaN when no number starts the
    text. */
bool ScanNumber (std::string& text, double& value);
}
