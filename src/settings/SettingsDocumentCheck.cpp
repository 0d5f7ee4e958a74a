#include "settings/SettingsDocumentCheck.h"

#include <cstring>

namespace
{
using Pointer = juce::String::CharPointerType;

/** What a step of the scan found. Stop: the parser reads nothing further
    that could nest (the text ends, or a construct is left open to the end). */
enum class Step
{
    next,
    stop,
    refuse
};

bool startsWith (Pointer p, const char* ascii)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (ascii), (int) std::strlen (ascii)) == 0;
}

bool startsWithIgnoreCase (Pointer p, const char* ascii)
{
    return p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (ascii), (int) std::strlen (ascii)) == 0;
}

/** The characters the parser takes into tag and attribute names. */
bool isNameChar (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

Pointer endOfName (Pointer p)
{
    while (isNameChar (*p))
        ++p;
    return p;
}

/** p is on the opening text of a construct: moves p past the first `close`
    after it (searched from the end of the opening, as the parser does, so
    that "<!-->" opens a comment and does not close one); false when the text
    has none. */
bool skipConstruct (Pointer& p, const char* open, const char* close)
{
    auto q = p + (int) std::strlen (open);
    const int at = q.indexOf (juce::CharPointer_ASCII (close));
    if (at < 0)
        return false;
    p = q + (at + (int) std::strlen (close));
    return true;
}

/** A reference that does not nest: one of the five predefined entities (in
    any letter case, as the parser compares them) or a numeric one. p is on
    the '&' and moves past the ';'. */
bool skipPlainReference (Pointer& p)
{
    auto q = p + 1;
    for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (startsWithIgnoreCase (q, name))
        {
            p = q + (int) std::strlen (name);
            return true;
        }

    if (*q != '#')
        return false;
    ++q;

    const bool hex = *q == 'x' || *q == 'X';
    if (hex)
        ++q;

    const auto digits = q;
    while (hex ? juce::CharacterFunctions::getHexDigitValue (*q) >= 0 : juce::CharacterFunctions::isDigit (*q))
        ++q;

    if (q == digits || *q != ';')
        return false;
    p = q + 1;
    return true;
}

/** Follows the text the way the framework's parser reads it, counting the
    open elements instead of descending into them. */
class Scanner
{
public:
    explicit Scanner (Pointer text) : p (text) {}

    bool Run()
    {
        for (;;)
        {
            auto step = skipContent();
            if (step == Step::next)
                step = readMarkup();
            if (step != Step::next)
                return step == Step::stop;
        }
    }

private:
    /** Text between tags: up to the next '<'. */
    Step skipContent() { return skipTextTo ('<'); }

    /** Text up to (not past) the character end, checking its references. */
    Step skipTextTo (juce::juce_wchar end)
    {
        while (*p != end)
        {
            if (*p == 0)
                return Step::stop;
            if (*p == '&')
            {
                if (! skipPlainReference (p))
                    return Step::refuse;
            }
            else
            {
                ++p;
            }
        }
        return Step::next;
    }

    /** p is on a '<'. */
    Step readMarkup()
    {
        if (startsWith (p, "<!--"))
            return skipConstruct (p, "<!--", "-->") ? Step::next : Step::stop;
        if (startsWith (p, "<![CDATA["))
            return skipConstruct (p, "<![CDATA[", "]]>") ? Step::next : Step::stop;
        if (startsWith (p, "<?"))
            return readInstruction();
        if (startsWith (p, "<!DOCTYPE"))
            return Step::refuse;
        if (startsWith (p, "</"))
            return readEndTag();
        return readStartTag();
    }

    /** A processing instruction. Inside an element the parser skips it as
        white space, finds text, rolls back to read that text and stops at the
        instruction again, for ever: an instruction inside an element with
        anything but markup after it (behind white space, comments and more
        instructions) is refused. */
    Step readInstruction()
    {
        if (! skipConstruct (p, "<?", "?>"))
            return Step::stop;
        if (depth == 0)
            return Step::next;

        auto q = p;
        for (;;)
        {
            q.incrementToEndOfWhitespace();
            if (startsWith (q, "<!--") || startsWith (q, "<?"))
            {
                if (! skipConstruct (q, startsWith (q, "<?") ? "<?" : "<!--", startsWith (q, "<?") ? "?>" : "-->"))
                    return Step::stop;
                continue;
            }
            return *q == 0 || *q == '<' ? Step::next : Step::refuse;
        }
    }

    /** The parser closes the innermost element at any end tag, whatever its
        name, and reads nothing after the root element's end (nor after an end
        tag in place of the root). */
    Step readEndTag()
    {
        if (depth == 0 || ! skipConstruct (p, "</", ">"))
            return Step::stop;
        return --depth == 0 ? Step::stop : Step::next;
    }

    /** The parser's white space inside markup: also comments and processing
        instructions. False when the text ends in it. */
    bool skipWhiteSpace()
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (*p == 0)
                return false;
            if (startsWith (p, "<!--"))
            {
                if (! skipConstruct (p, "<!--", "-->"))
                    return false;
                continue;
            }
            if (startsWith (p, "<?"))
            {
                if (! skipConstruct (p, "<?", "?>"))
                    return false;
                continue;
            }
            return true;
        }
    }

    /** A start tag. Where the parser gives up on a tag (no name, a stray
        character, an attribute without '=' or without quotes), it keeps the
        element without content and reads on as text of the enclosing element:
        the scan does the same, from the same place. An element without
        content in place of the root is the whole document. */
    Step readStartTag()
    {
        const Step withoutContent = depth == 0 ? Step::stop : Step::next;
        ++p;
        if (endOfName (p) == p && ! skipWhiteSpace())
            return Step::stop;
        const auto nameEnd = endOfName (p);
        if (nameEnd == p)
            return withoutContent;
        p = nameEnd;

        for (;;)
        {
            if (! skipWhiteSpace())
                return Step::stop;

            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                return withoutContent;
            }
            if (*p == '>')
            {
                ++p;
                return openElement();
            }
            if (! isNameChar (*p))
                return withoutContent;

            const auto attribute = readAttribute();
            if (attribute != Step::next)
                return attribute;
            if (! attributeRead)
                return withoutContent;
        }
    }

    /** name = "value" or 'value'; attributeRead tells whether the parser took
        it as an attribute and goes on with the tag. */
    Step readAttribute()
    {
        attributeRead = false;
        p = endOfName (p);
        if (! skipWhiteSpace())
            return Step::stop;
        if (*p != '=')
        {
            ++p;
            return Step::next;
        }
        ++p;
        if (! skipWhiteSpace())
            return Step::stop;

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return Step::next;

        ++p;
        const auto value = skipTextTo (quote);
        if (value != Step::next)
            return value;
        ++p;
        attributeRead = true;
        return Step::next;
    }

    Step openElement()
    {
        return ++depth > SettingsDocumentCheck::maxElementDepth ? Step::refuse : Step::next;
    }

    Pointer p;
    int depth = 0;
    bool attributeRead = false;
};
}

bool SettingsDocumentCheck::IsSafeToParse (const juce::String& text)
{
    return Scanner (text.getCharPointer()).Run();
}

std::unique_ptr<juce::XmlElement> SettingsDocumentCheck::Parse (const juce::String& text, const juce::String& rootName,
                                                               juce::String& error)
{
    if (! IsSafeToParse (text))
    {
        error = "the document is nested deeper than " + juce::String (maxElementDepth)
              + " elements or holds a declaration, an entity or a processing instruction the parser cannot read safely";
        return nullptr;
    }
    juce::XmlDocument document (text);
    if (rootName.isNotEmpty())
    {
        // The root element alone first, so that a file of another kind is
        // refused without parsing all of it.
        auto outer = document.getDocumentElement (true);
        if (outer == nullptr || ! outer->getTagName().equalsIgnoreCase (rootName))
        {
            error = outer == nullptr ? "the document is not well-formed XML: " + document.getLastParseError()
                                     : "the document's root element is <" + outer->getTagName() + ">, not <" + rootName + ">";
            return nullptr;
        }
    }
    auto root = document.getDocumentElement (false);
    if (root == nullptr)
    {
        error = "the document is not well-formed XML: " + document.getLastParseError();
        return nullptr;
    }
    if (rootName.isNotEmpty() && ! root->getTagName().equalsIgnoreCase (rootName))
    {
        error = "the document's root element is <" + root->getTagName() + ">, not <" + rootName + ">";
        return nullptr;
    }
    return root;
}
