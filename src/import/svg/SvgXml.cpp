/*
 * Turns the bytes of an XML file into a tree of nodes, each an element or a stretch of character
 * data. SvgXmlReader::Parse first converts the bytes to UTF-8, then a Parser walks that text once
 * with a single cursor and a stack of open elements. References are replaced while text and
 * attribute values are read, using the entities that the document type declaration supplied
 * earlier in the same walk. The caller gets the root, which owns the tree, or null and a message
 * with a line number.
 */
#include "import/svg/SvgXml.h"

#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

//==============================================================================
SvgXmlNode::~SvgXmlNode()
{
    // Deep trees are freed from a list, so that the stack never holds one
    // frame per level.
    std::vector<std::unique_ptr<SvgXmlNode>> pending;
    // The swap leaves this node without children, so nothing is left for the vector's own
    // destructor to recurse into.
    pending.swap (children);
    while (! pending.empty())
    {
        std::unique_ptr<SvgXmlNode> node = std::move (pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back (std::move (child));
        // The moved-from pointers are null and must be removed before node is destroyed at the end
        // of the round: its destructor runs this same loop and would read through them.
        node->children.clear();
    }
}

// Cuts at the first colon: "svg:tspan" gives "tspan", and a tag without a prefix is returned
// whole.
std::string SvgXmlNode::LocalName() const
{
    const size_t colon = tag.find (':');
    return colon == std::string::npos ? tag : tag.substr (colon + 1);
}

// Compares the full name, prefix and case included. The parser keeps repeated attributes, and the
// first one wins here. The pointer refers into this node and lasts only as long as its attribute
// list is unchanged.
const std::string* SvgXmlNode::FindAttribute (const char* name) const noexcept
{
    for (const auto& a : attributes)
        if (a.first == name)
            return &a.second;
    return nullptr;
}

// A missing attribute and an empty one both give an empty string; use FindAttribute where the
// difference matters.
std::string SvgXmlNode::GetAttribute (const char* name) const
{
    const std::string* v = FindAttribute (name);
    return v != nullptr ? *v : std::string();
}

// Uses its own stack instead of recursion, so depth costs no call frames.
std::string SvgXmlNode::GetAllText() const
{
    std::string out;
    std::vector<const SvgXmlNode*> stack { this };
    while (! stack.empty())
    {
        const SvgXmlNode* n = stack.back();
        stack.pop_back();
        if (n->IsText())
            out += n->text;
        // Children are pushed last to first, so the first is popped next and the text comes out in
        // document order.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back (it->get());
    }
    return out;
}

//==============================================================================
namespace
{
// Only the four characters that XML counts as white space; SvgText.cpp has a wider test for
// trimming runs.
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar (char c) noexcept
{
    const unsigned char u = (unsigned char) c;
    // Bytes from 0x80 on are accepted so that a multi-byte UTF-8 character in a name stays whole.
    // The cast to unsigned char is needed because isalnum is undefined for negative values.
    return u >= 0x80 || std::isalnum (u) || c == '_' || c == ':' || c == '-' || c == '.';
}

/** U+FFFD, for what is not a character. */
constexpr juce::uint32 replacementCharacter = 0xfffd;

// Writes one to four bytes by the size of the code: 0xe9 becomes C3 A9. It does not check its
// argument; the callers keep out surrogates and codes above 0x10ffff.
void appendUtf8 (std::string& out, juce::uint32 code)
{
    if (code < 0x80)
        out += (char) code;
    else if (code < 0x800)
    {
        out += (char) (0xc0 | (code >> 6));
        out += (char) (0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        out += (char) (0xe0 | (code >> 12));
        out += (char) (0x80 | ((code >> 6) & 0x3f));
        out += (char) (0x80 | (code & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (code >> 18));
        out += (char) (0x80 | ((code >> 12) & 0x3f));
        out += (char) (0x80 | ((code >> 6) & 0x3f));
        out += (char) (0x80 | (code & 0x3f));
    }
}

/** The bytes with every sequence that is not UTF-8 replaced by U+FFFD. The
    file's 0 bytes are kept (the parser reports them where they matter). */
std::string wellFormedUtf8 (const std::string& data)
{
    if (Corvantix::IsWellFormedUtf8 (data.data(), data.size()))
        return data;
    std::string out;
    out.reserve (data.size() + data.size() / 4);
    for (size_t start = 0;;)
    {
        // Each stretch between 0 bytes is checked by itself and the 0 is put back after it. The
        // last stretch, which may be empty, returns the result.
        const size_t zero = data.find ('\0', start);
        const size_t end = zero == std::string::npos ? data.size() : zero;
        out += Corvantix::CheckedUtf8 (data.data() + start, end - start);
        if (zero == std::string::npos)
            return out;
        out += '\0';
        start = zero + 1;
    }
}

/** The text as well-formed UTF-8 (see wellFormedUtf8): UTF-16 by its
    byte-order mark, single-byte encodings where the declaration names one,
    else as it is (a UTF-8 mark is dropped). Everything the parser makes of
    it (names, values, character data) becomes strings of the user interface,
    which take valid UTF-8 for granted. */
std::string toUtf8 (const std::string& data)
{
    const auto* b = reinterpret_cast<const unsigned char*> (data.data());
    const size_t n = data.size();
    // The byte-order mark is tested before the declaration, because in UTF-16 "<?xml" does not
    // appear as five consecutive bytes.
    if (n >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff)))
    {
        const bool little = b[0] == 0xff;
        std::string out;
        out.reserve (n / 2);
        // Starts behind the mark; an odd byte at the end is dropped.
        for (size_t i = 2; i + 1 < n; i += 2)
        {
            juce::uint32 unit = little ? (juce::uint32) (b[i] | (b[i + 1] << 8)) : (juce::uint32) ((b[i] << 8) | b[i + 1]);
            if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < n)
            {
                const juce::uint32 low = little ? (juce::uint32) (b[i + 2] | (b[i + 3] << 8)) : (juce::uint32) ((b[i + 2] << 8) | b[i + 3]);
                if (low >= 0xdc00 && low < 0xe000)
                {
                    // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600. The extra step of i passes over the second half.
                    unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                    i += 2;
                }
            }
            // A half still in the surrogate range here had no partner and is replaced; joined
            // codes start at 0x10000 and pass.
            appendUtf8 (out, unit >= 0xd800 && unit < 0xe000 ? replacementCharacter : unit);
        }
        return out;
    }
    // Left in place, the mark would count as text outside the document element and make the parser
    // fail.
    if (n >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
        return wellFormedUtf8 (data.substr (3));

    if (data.compare (0, 5, "<?xml") == 0)
    {
        const size_t end = data.find ("?>");
        // Only the declaration is searched, so an encoding name elsewhere in the file has no
        // effect. A declaration without its end gives an empty string that matches nothing.
        std::string decl = data.substr (0, end == std::string::npos ? 0 : end);
        for (char& c : decl)
            c = (char) std::tolower ((unsigned char) c);
        if (decl.find ("iso-8859-1") != std::string::npos || decl.find ("latin1") != std::string::npos
            || decl.find ("windows-1252") != std::string::npos || decl.find ("latin-1") != std::string::npos)
        {
            std::string out;
            out.reserve (n + n / 8);
            for (size_t i = 0; i < n; ++i)
                appendUtf8 (out, b[i]);
            return out;
        }
    }
    return wellFormedUtf8 (data);
}

// A cursor over the text, good for one run: position, entities and expansion count are not reset.
// The helpers return no status; they record a reason in failure, and the loops stop when it is no
// longer empty.
class Parser
{
public:
    explicit Parser (const std::string& text) : s (text) {}

    std::unique_ptr<SvgXmlNode> Run (std::string& error)
    {
        std::unique_ptr<SvgXmlNode> root;
        // Elements whose closing tag is still to come, outermost first. They are plain pointers
        // into the tree owned by root and stay valid while vectors grow, since each node has its
        // own allocation. For <a><b/></a> the stack holds a, b is attached without being pushed,
        // and </a> empties it.
        std::vector<SvgXmlNode*> open;

        while (pos < s.size() && failure.empty())
        {
            if (s[pos] != '<')
            {
                const size_t end = s.find ('<', pos);
                const size_t stop = end == std::string::npos ? s.size() : end;
                // Outside the root only white space is accepted. Neither branch returns on
                // failure; the loop condition sees it on the next round.
                if (! open.empty())
                    addText (*open.back(), decode (pos, stop, false));
                else if (! isBlank (pos, stop) && failure.empty())
                    fail ("text outside the document element");
                pos = stop;
                continue;
            }
            // The forms that begin with "<!" or "<?" must be tested before the element below,
            // where readName would find no name and report an error.
            if (startsWith ("<!--"))
            {
                skipPast ("-->", "a comment is not closed");
                continue;
            }
            if (startsWith ("<![CDATA["))
            {
                const size_t end = s.find ("]]>", pos + 9);
                if (end == std::string::npos)
                    return failed (error, "a CDATA section is not closed");
                if (open.empty())
                    return failed (error, "text outside the document element");
                // CDATA goes in as written, without decode: "&lt;" inside it stays four
                // characters. The 9 and the 3 are the lengths of the opening and closing marks.
                addText (*open.back(), s.substr (pos + 9, end - pos - 9));
                pos = end + 3;
                continue;
            }
            if (startsWith ("<!DOCTYPE"))
            {
                readDoctype();
                continue;
            }
            if (startsWith ("<?"))
            {
                skipPast ("?>", "a processing instruction is not closed");
                continue;
            }
            if (startsWith ("</"))
            {
                pos += 2;
                const std::string name = readName();
                skipSpace();
                if (pos >= s.size() || s[pos] != '>')
                    return failed (error, "a closing tag is malformed");
                ++pos;
                // The tag must equal the innermost open one, prefix and case included, so crossed
                // elements such as <a><b></a></b> are refused.
                if (open.empty() || open.back()->tag != name)
                    return failed (error, "the closing tag </" + name + "> does not match");
                open.pop_back();
                // Parsing ends with the root element; whatever follows it is not read.
                if (open.empty())
                    break;
                continue;
            }

            // An element.
            ++pos;
            // The node stays local until its tag is complete, so an early return frees it and
            // leaves the tree as it was.
            auto node = std::make_unique<SvgXmlNode>();
            node->tag = readName();
            if (node->tag.empty())
                return failed (error, "a tag has no name");
            bool selfClosing = false;
            for (;;)
            {
                skipSpace();
                if (pos >= s.size())
                    return failed (error, "the tag <" + node->tag + "> is not closed");
                if (s[pos] == '>')
                {
                    ++pos;
                    break;
                }
                if (s[pos] == '/' && pos + 1 < s.size() && s[pos + 1] == '>')
                {
                    pos += 2;
                    selfClosing = true;
                    break;
                }
                std::string name = readName();
                if (name.empty())
                    return failed (error, "an attribute of <" + node->tag + "> is malformed");
                skipSpace();
                if (pos >= s.size() || s[pos] != '=')
                    return failed (error, "the attribute " + name + " has no value");
                ++pos;
                skipSpace();
                if (pos >= s.size() || (s[pos] != '"' && s[pos] != '\''))
                    return failed (error, "the value of the attribute " + name + " is not quoted");
                const char quote = s[pos++];
                // Only the same kind of quote ends the value, so a value in double quotes may
                // contain single ones.
                const size_t end = s.find (quote, pos);
                if (end == std::string::npos)
                    return failed (error, "the value of the attribute " + name + " is not closed");
                std::string value = decode (pos, end, true);
                pos = end + 1;
                node->attributes.emplace_back (std::move (name), std::move (value));
            }
            // decode may have recorded a failure in an attribute value; it is caught here, before
            // the node joins the tree.
            if (! failure.empty())
                break;

            // Taken before the move below, after which node is null.
            SvgXmlNode* raw = node.get();
            if (open.empty())
            {
                if (root != nullptr)
                    return failed (error, "a second document element");
                root = std::move (node);
            }
            else
                open.back()->children.push_back (std::move (node));
            if (! selfClosing)
            {
                open.push_back (raw);
                // The limit counts open elements, the root included: exactly maxDepth levels pass
                // and one more fails. A self-closing element is never pushed and does not count.
                if ((int) open.size() > SvgXmlReader::maxDepth)
                    return failed (error, "the elements are nested deeper than " + std::to_string (SvgXmlReader::maxDepth) + " levels");
            }
            else if (open.empty())
                break;
        }

        // A recorded failure is reported first, because it also leaves the root missing or
        // elements open and says more than the messages below.
        if (! failure.empty())
            return failed (error, failure);
        if (root == nullptr)
            return failed (error, "there is no document element");
        if (! open.empty())
            return failed (error, "the element <" + open.back()->tag + "> is not closed");
        return root;
    }

private:
    // Returns null so that a caller can report and leave in one statement. The line is the
    // cursor's, so pos should still be near the trouble.
    std::unique_ptr<SvgXmlNode> failed (std::string& error, const std::string& why)
    {
        error = why + " (line " + std::to_string (lineAt (pos)) + ")";
        return nullptr;
    }

    void fail (const std::string& why)
    {
        // The first reason is kept; later ones are usually its consequences.
        if (failure.empty())
            failure = why;
    }

    int lineAt (size_t at) const
    {
        at = std::min (at, s.size());
        return 1 + (int) std::count (s.begin(), s.begin() + (std::ptrdiff_t) at, '\n');
    }

    // Near the end compare sees a shorter piece, which simply does not match. A pos beyond the end
    // would throw, so callers test pos against the size first.
    bool startsWith (const char* t) const { return s.compare (pos, std::strlen (t), t) == 0; }

    void skipPast (const char* t, const char* why)
    {
        const size_t end = s.find (t, pos + 2);
        if (end == std::string::npos)
        {
            fail (why);
            // Going to the end stops the calling loops too.
            pos = s.size();
            return;
        }
        pos = end + std::strlen (t);
    }

    void skipSpace()
    {
        while (pos < s.size() && isSpace (s[pos]))
            ++pos;
    }

    std::string readName()
    {
        const size_t start = pos;
        while (pos < s.size() && isNameChar (s[pos]))
            ++pos;
        return s.substr (start, pos - start);
    }

    bool isBlank (size_t from, size_t to) const
    {
        for (size_t i = from; i < to; ++i)
            if (! isSpace (s[i]))
                return false;
        return true;
    }

    static void addText (SvgXmlNode& parent, std::string text)
    {
        bool blank = true;
        for (char c : text)
            blank = blank && isSpace (c);
        // Character data of nothing but white space makes no node, so the indentation between tags
        // leaves no trace in the tree.
        if (blank)
            return;
        // Character data next to character data (text, then a CDATA section) is one node.
        if (! parent.children.empty() && parent.children.back()->IsText())
        {
            // Text on both sides of a comment joins in the same way: a<!--x-->b gives one node
            // "ab".
            parent.children.back()->text += text;
            return;
        }
        auto node = std::make_unique<SvgXmlNode>();
        node->text = std::move (text);
        parent.children.push_back (std::move (node));
    }

    /** The internal subset's entity declarations; everything else of the DTD
        is skipped, and nothing outside the file is ever read. */
    void readDoctype()
    {
        pos += 9;
        while (pos < s.size() && s[pos] != '[' && s[pos] != '>')
        {
            // Quoted identifiers are passed over whole, since a '>' or '[' inside one would end
            // the search too early.
            if (s[pos] == '"' || s[pos] == '\'')
            {
                const size_t end = s.find (s[pos], pos + 1);
                pos = end == std::string::npos ? s.size() : end;
            }
            ++pos;
        }
        if (pos < s.size() && s[pos] == '[')
        {
            ++pos;
            while (pos < s.size() && s[pos] != ']' && failure.empty())
            {
                // The order matters: comments and entities also begin with '<' and would otherwise
                // fall to skipDeclaration. As each declaration is consumed whole, a ']' inside a
                // quoted value does not end the subset.
                if (startsWith ("<!--"))
                    skipPast ("-->", "a comment is not closed");
                else if (startsWith ("<!ENTITY"))
                    readEntity();
                else if (s[pos] == '<')
                    skipDeclaration();
                else
                    ++pos;
            }
            if (pos < s.size())
                ++pos;
            skipSpace();
        }
        if (pos >= s.size() || s[pos] != '>')
        {
            // When the subset has already failed, for instance on an open comment, that first
            // reason stands.
            fail ("the document type declaration is not closed");
            pos = s.size();
            return;
        }
        ++pos;
    }

    // Moves past the next '>' outside quotes. readEntity also uses it for the rest of its
    // declaration.
    void skipDeclaration()
    {
        while (pos < s.size() && s[pos] != '>')
        {
            if (s[pos] == '"' || s[pos] == '\'')
            {
                const size_t end = s.find (s[pos], pos + 1);
                pos = end == std::string::npos ? s.size() : end;
            }
            ++pos;
        }
        if (pos < s.size())
            ++pos;
    }

    void readEntity()
    {
        pos += 8;
        skipSpace();
        bool parameter = false;
        // Parameter entities, marked by '%', serve only inside the DTD. They are read so that the
        // cursor ends up in the right place, but not stored.
        if (pos < s.size() && s[pos] == '%')
        {
            parameter = true;
            ++pos;
            skipSpace();
        }
        const std::string name = readName();
        skipSpace();
        if (pos < s.size() && (s[pos] == '"' || s[pos] == '\''))
        {
            const char quote = s[pos++];
            const size_t end = s.find (quote, pos);
            if (end == std::string::npos)
            {
                fail ("an entity declaration is not closed");
                pos = s.size();
                return;
            }
            // The first declaration of a name wins, as XML prescribes. The value is stored
            // undecoded; references in it are replaced each time the entity is used.
            if (! parameter && ! name.empty() && entities.count (name) == 0)
                entities[name] = s.substr (pos, end - pos);
            pos = end + 1;
        }
        else if (! parameter && ! name.empty() && entities.count (name) == 0)
            entities[name] = std::string();   // external: never read
        // Takes what remains up to '>', for an external entity its keyword and quoted identifiers.
        skipDeclaration();
    }

    /** The text of s between from and to with its references replaced. */
    std::string decode (size_t from, size_t to, bool attribute)
    {
        std::string out;
        out.reserve (to - from);
        decodeInto (out, s.data() + from, s.data() + to, attribute, 0);
        return out;
    }

    // Copies the range to out and replaces references, calling itself for the value of a declared
    // entity. nesting is 0 for the document's own text and grows by one per entity inside an
    // entity.
    void decodeInto (std::string& out, const char* p, const char* end, bool attribute, int nesting)
    {
        while (p < end)
        {
            const char c = *p;
            if (c != '&')
            {
                // In attributes a literal tab or line break becomes a space, as XML normalises
                // them. One written as &#10; takes the branch for numbers below and is kept.
                out += attribute && (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
                ++p;
                continue;
            }
            const char* semi = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));
            // An '&' with no ';' within the next 64 bytes is plain text, so "R & D" passes
            // unchanged.
            if (semi == nullptr || semi - p > 64)
            {
                out += c;
                ++p;
                continue;
            }
            const std::string name (p + 1, semi);
            // Moved behind the ';' before the cases below, so each of them can simply continue.
            p = semi + 1;
            if (! name.empty() && name[0] == '#')
            {
                const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
                const juce::uint32 code = (juce::uint32) std::strtoul (name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
                // &#65; and &#x41; both give "A". Zero and codes beyond Unicode add nothing, and a
                // surrogate becomes U+FFFD.
                if (code > 0 && code < 0x110000)
                    appendUtf8 (out, code >= 0xd800 && code < 0xe000 ? replacementCharacter : code);
                continue;
            }
            // The five predefined names come before the map, so a document cannot redefine them.
            // Their result is not scanned again: "&amp;lt;" gives the text "&lt;".
            if (name == "lt") { out += '<'; continue; }
            if (name == "gt") { out += '>'; continue; }
            if (name == "amp") { out += '&'; continue; }
            if (name == "apos") { out += '\''; continue; }
            if (name == "quot") { out += '"'; continue; }
            const auto found = entities.find (name);
            if (found == entities.end())
            {
                // An undeclared entity is not an error; its reference stays in the text as
                // written.
                out += '&';
                out += name;
                out += ';';
                continue;
            }
            // This is what ends an entity that refers to itself, such as a with the value "&a;".
            if (nesting >= SvgXmlReader::maxEntityNesting)
            {
                fail ("the entities refer to each other more than " + std::to_string (SvgXmlReader::maxEntityNesting) + " deep");
                return;
            }
            const size_t before = out.size();
            decodeInto (out, found->second.data(), found->second.data() + found->second.size(), attribute, nesting + 1);
            // The count runs over the whole document, and nested expansions count at each level:
            // an inner entity of 10 bytes inside an outer one that adds 5 counts 10 and then 15.
            // Small entities used very often can thus reach the limit as well.
            expanded += out.size() - before;
            if (expanded > SvgXmlReader::maxEntityBytes)
            {
                fail ("the entities expand to more than " + std::to_string (SvgXmlReader::maxEntityBytes / (1024 * 1024)) + " MB");
                out.resize (before);
                return;
            }
            // A failure inside the nested call must stop this level too, or it would go on
            // expanding the rest.
            if (! failure.empty())
                return;
        }
    }

    // A reference, so the text must outlive the parser; SvgXmlReader::Parse keeps it in a local
    // declared before it.
    const std::string& s;
    size_t pos = 0;
    std::map<std::string, std::string> entities;
    size_t expanded = 0;
    std::string failure;
};
}

std::unique_ptr<SvgXmlNode> SvgXmlReader::Parse (const std::string& data, std::string& error)
{
    // Cleared first, so error is empty after a success even if the caller passes in an old
    // message.
    error.clear();
    const std::string text = toUtf8 (data);
    Parser parser (text);
    return parser.Run (error);
}
