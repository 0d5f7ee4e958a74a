#pragma once

#include <juce_core/juce_core.h>

/** Looks over the text of a settings document before the framework's XML
    parser reads it, and refuses the texts that would overflow the stack: the
    parser descends once per nested element, and expands entities declared in
    a document type by calling itself, so a file of a few hundred kilobytes can
    crash the program at start-up. The settings format needs a root element
    with one level of keys; a key's text may hold elements of its own, whose
    text is part of the value. Refused, besides elements nested deeper than
    maxElementDepth, are a document type declaration (the format has none) and
    an entity reference other than the five predefined and the numeric ones
    (without a document type any other is undeclared, so the text is not
    well-formed XML), and a processing instruction inside an element that
    text follows (the parser goes round for ever there). Everything else is
    left to the parser: the check follows
    the parser's own reading of tags and attributes, so that it counts every
    element the parser would descend into. */
class SettingsDocumentCheck
{
public:
    /** Deepest element nesting accepted, the root element counted as 1. */
    static constexpr int maxElementDepth = 32;

    /** True when the text may be handed to the framework's XML parser. */
    static bool IsSafeToParse (const juce::String& text);

    /** The one parse of an XML text from outside the program (a settings
        file, an archive's settings, a model file): the text is checked with
        IsSafeToParse first and parsed only when it passes. With rootName
        given, a document whose root element has another name (any case) is
        refused after its root tag alone is read. Null, with the reason in
        error, when the text is refused or is not well-formed. */
    static std::unique_ptr<juce::XmlElement> Parse (const juce::String& text, const juce::String& rootName,
                                                    juce::String& error);
};
