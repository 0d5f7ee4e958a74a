#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

/** One node of an SVG file's XML tree: an element with its attributes and
    children in document order, or a run of character data (a text node, with
    an empty tag). Names are kept as written, prefix included ("svg:rect",
    "xlink:href"); text is UTF-8 with the entity and character references
    already replaced. */
struct SvgXmlNode
{
    std::string tag;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<SvgXmlNode>> children;

    SvgXmlNode() = default;
    SvgXmlNode (const SvgXmlNode&) = delete;
    SvgXmlNode& operator= (const SvgXmlNode&) = delete;
    /** Frees the subtree without recursing once per level. */
    ~SvgXmlNode();

    bool IsText() const noexcept { return tag.empty(); }
    /** The tag without its namespace prefix. */
    std::string LocalName() const;
    /** The attribute's value, null when the element has no such attribute. */
    const std::string* FindAttribute (const char* name) const noexcept;
    bool HasAttribute (const char* name) const noexcept { return FindAttribute (name) != nullptr; }
    /** The attribute's value, empty when absent. */
    std::string GetAttribute (const char* name) const;
    /** All character data inside the node, in document order. */
    std::string GetAllText() const;
};

/** A reader of the XML that SVG files are written in, made to be safe on
    files from anywhere: it never fetches anything (external entities and
    DTDs are ignored), it refuses documents that nest elements deeper than
    maxDepth or whose entities would expand to more than maxEntityBytes, and it
    reads UTF-8, UTF-16 (with its byte-order mark) and ISO-8859-1 or
    windows-1252 where the declaration names them.

    Character data that consists of white space alone is dropped, as the
    framework's XML reader does; comments and processing instructions are
    skipped. */
class SvgXmlReader
{
public:
    static constexpr int maxDepth = 256;
    static constexpr size_t maxEntityBytes = (size_t) 16 * 1024 * 1024;
    /** Recursion of entities that refer to entities. */
    static constexpr int maxEntityNesting = 16;

    /** The document element of data, or null with the reason in error (in
        English, with the line where the text went wrong). */
    static std::unique_ptr<SvgXmlNode> Parse (const std::string& data, std::string& error);
};
