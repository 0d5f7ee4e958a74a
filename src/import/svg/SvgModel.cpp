/*
 * Turns SVG text into a tree of drawing elements and passes that tree on as polylines. SVGCls
 * unpacks and reads the XML, gathers the style sheets and maps the view box; SVGCreateElement then
 * builds and parses the children depth first, so a parent's visibility and transform are settled
 * before a child reads them. Style lookups go through each element's own declarations and climb to
 * its parents, with the answers memoized. The document is shared by the whole tree and carries the
 * error text, the stop request, the class rules and the count of vertices. Elements point into the
 * XML tree, so it has to outlive them.
 */
#include "import/svg/SvgModel.h"

#include "core/NumberUtils.h"
#include "core/TextEncoding.h"
#include "import/svg/SvgDrawing.h"
#include "import/writer/ImportLimits.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

namespace
{
constexpr double degrees = 0.017453292519943295;

bool isSeparator (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13) || c == ','; }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Folds ASCII letters alone, so the result does not depend on the locale and the bytes of UTF-8
// sequences pass unchanged.
char lower (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

/** The value of name in a declaration list ("fill:red; stroke:blue"): the
    first occurrence of the name that stands alone (no letter or '-' on
    either side), the text after its ':' up to the next ';', trimmed. */
std::string lookUpDeclaration (const std::string& list, const char* name, const std::string& defaultValue)
{
    const size_t n = std::strlen (name);
    for (size_t at = list.find (name); at != std::string::npos; at = list.find (name, at + 1))
    {
        // A longer property that contains the name is passed over: "width" is not found in
        // "stroke-width:2", because of the '-' before it.
        if (at > 0 && (isLetter (list[at - 1]) || list[at - 1] == '-'))
            continue;
        const size_t after = at + n;
        if (after < list.size() && (isLetter (list[after]) || list[after] == '-'))
            continue;
        const size_t colon = list.find (':', after);
        if (colon == std::string::npos)
            return defaultValue;
        const size_t semi = list.find (';', colon + 1);
        std::string value = SvgText::Trim (list.substr (colon + 1, semi == std::string::npos ? std::string::npos : semi - colon - 1));
        // Priorities are not weighed: an important declaration is read as any other.
        const size_t bang = value.find ('!');
        // Cuts the priority off, so "red !important" gives "red".
        if (bang != std::string::npos)
            value = SvgText::Trim (value.substr (0, bang));
        return value;
    }
    return defaultValue;
}

// The factor that turns a number ending in a unit into px. "10mm" gives 96 / 25.4, so its 10
// becomes about 37.8 px; "50%" with a percentBase of 200 gives 2, so its 50 becomes 100 px. Units
// are matched in lower case, and other endings, "px" among them, count as 1.
double suffixFactor (const std::string& t, double percentBase)
{
    const size_t n = t.size();
    if (n < 3)
        return 1.0;
    const char a = t[n - 2], b = t[n - 1];
    // Exact factors at 96 px per inch, so that a millimetre drawing comes
    // out in whole millimetres.
    if (a == 'i' && b == 'n') return 96.0;
    if (a == 'm' && b == 'm') return 96.0 / 25.4;
    if (a == 'c' && b == 'm') return 960.0 / 25.4;
    if (a == 'p' && b == 't') return 96.0 / 72.0;
    if (a == 'p' && b == 'c') return 16.0;
    if (b == '%') return percentBase * 0.01;
    return 1.0;
}
}

//==============================================================================
namespace SvgText
{
std::string Trim (const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || (s[a] >= 9 && s[a] <= 13)))
        ++a;
    while (b > a && (s[b - 1] == ' ' || (s[b - 1] >= 9 && s[b - 1] <= 13)))
        --b;
    return s.substr (a, b - a);
}

bool EqualsIgnoreCase (const std::string& a, const char* b)
{
    const size_t n = std::strlen (b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return true;
}

bool StartsWithIgnoreCase (const std::string& s, const char* prefix)
{
    const size_t n = std::strlen (prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (lower (s[i]) != lower (prefix[i]))
            return false;
    return true;
}

bool ContainsIgnoreCase (const std::string& s, const char* part)
{
    const size_t n = std::strlen (part);
    // Written as i + n <= size, not as i <= size - n, since the unsigned difference would wrap
    // round when part is longer than s.
    for (size_t i = 0; i + n <= s.size(); ++i)
    {
        size_t k = 0;
        while (k < n && lower (s[i + k]) == lower (part[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}
}

//==============================================================================
double SVGNumberValue (const std::string& token)
{
    // Replaces NaN alone. An infinite value would pass through, so later steps test for it: the
    // size in SVGCls::Parse and the coordinates in AcceptOutline.
    const double v = Corvantix::StrToDouble (token.c_str());
    return std::isnan (v) ? 0.0 : v;
}

// Takes one number's text from p and moves p past it and the separators around it, so that
// repeated calls walk a list. Numbers need no separator between them where a sign or a second
// point shows the break: "10-5" gives "10" and "-5", and ".5.5" gives ".5" twice.
bool SVGParseNumberText (const char*& p, const char* end, std::string& out, bool allowUnits)
{
    while (p < end && isSeparator (*p))
        ++p;
    const char* start = p;
    const char* q = p;
    if (q < end && (isDigit (*q) || *q == '+' || *q == '-'))
        ++q;
    while (q < end && isDigit (*q))
        ++q;
    if (q < end && *q == '.')
    {
        ++q;
        while (q < end && isDigit (*q))
            ++q;
    }
    // An 'e' counts as an exponent only before a digit or a sign. In "2em" it is followed by 'm',
    // so it is left for the unit below.
    if (q + 1 < end && (*q == 'e' || *q == 'E') && (isDigit (q[1]) || q[1] == '+' || q[1] == '-'))
    {
        q += 2;
        while (q < end && isDigit (*q))
            ++q;
    }
    // Takes every letter that touches the number. A caller whose text uses letters for something
    // other than units has to pass false.
    if (allowUnits)
        while (q < end && isLetter (*q))
            ++q;
    // Nothing was read: out keeps its old text and p stands at the character that stopped the
    // scan, so a loop over a list ends here instead of turning on the spot.
    if (q == start)
    {
        p = start;
        return false;
    }
    out.assign (start, q);
    while (q < end && isSeparator (*q))
        ++q;
    p = q;
    return true;
}

// Reads a length with its unit as px; percentBase is the length that 100% stands for.
double SVGGetCoordLength (const std::string& text, double percentBase)
{
    const std::string t = SvgText::Trim (text);
    return SVGNumberValue (t) * suffixFactor (t, percentBase);
}

bool SVGParseCoord (const char*& p, const char* end, double& out, bool allowUnits, double percentBase)
{
    std::string token;
    if (! SVGParseNumberText (p, end, token, allowUnits))
    {
        out = 0.0;
        return false;
    }
    out = SVGGetCoordLength (token, percentBase);
    return true;
}

// Folds the list from left to right, putting each new transform before the result so far. For
// "translate(10,0) scale(2)" the point (1, 0) is first scaled to (2, 0) and then moved to (12, 0).
// A missing attribute gives the identity.
SvgAffine SVGParseTransform (const SvgXmlNode& xml)
{
    SvgAffine result;
    const std::string* attribute = xml.FindAttribute ("transform");
    if (attribute == nullptr)
        return result;

    // A copy, because each transform is cut off its front once it has been read.
    std::string rest = *attribute;
    for (;;)
    {
        // Transforms may stand apart by white space and commas, before the first one too.
        size_t skip = 0;
        while (skip < rest.size() && isSeparator (rest[skip]))
            ++skip;
        rest.erase (0, skip);
        if (rest.empty())
            break;
        const size_t open = rest.find ('(');
        const size_t close = open == std::string::npos ? std::string::npos : rest.find (')', open);
        // A transform without its closing parenthesis ends the reading; those before it stay in
        // force.
        if (close == std::string::npos)
            break;

        // Numbers that are not given stay 0, so "translate(5)" moves along x alone and
        // "rotate(30)" turns about the origin. Only scale needs count, since its missing second
        // factor repeats the first.
        double v[6] = {};
        int count = 0;
        const char* p = rest.data() + open + 1;
        const char* end = rest.data() + close;
        std::string token;
        while (count < 6 && SVGParseNumberText (p, end, token, false))
            v[count++] = SVGNumberValue (token);

        // Stays the identity when the name matches none of the cases, so an unknown transform
        // changes nothing and the ones after it are still read.
        SvgAffine t;
        if (SvgText::StartsWithIgnoreCase (rest, "matrix"))
            t = { v[0], v[1], v[2], v[3], v[4], v[5] };
        else if (SvgText::StartsWithIgnoreCase (rest, "translate"))
            t = SvgAffine::Translation (v[0], v[1]);
        else if (SvgText::StartsWithIgnoreCase (rest, "scale"))
            t = SvgAffine::Scale (v[0], count >= 2 ? v[1] : v[0]);
        else if (SvgText::StartsWithIgnoreCase (rest, "rotate"))
            t = SvgAffine::Rotation (v[0] * degrees, v[1], v[2]);
        else if (SvgText::StartsWithIgnoreCase (rest, "skewX"))
            t = SvgAffine::Shear (std::tan (v[0] * degrees), 0.0);
        else if (SvgText::StartsWithIgnoreCase (rest, "skewY"))
            t = SvgAffine::Shear (0.0, std::tan (v[0] * degrees));

        // The transform listed last applies first.
        result = t.FollowedBy (result);
        rest.erase (0, close + 1);
    }
    return result;
}

//==============================================================================
SVGBaseCls::SVGBaseCls (SVGCls* d, SVGBaseCls* p, const SvgXmlNode* x)
    : document (d), parent (p), xml (x)
{
}

// Resets what Parse fills in; the links to the document, the parent and the XML stay.
void SVGBaseCls::Clear()
{
    tagName.clear();
    id.clear();
    isVisible = true;
    isHidden = false;
    transform = {};
}

// Reads what all elements have in common. The parent must have been parsed already, as its
// isVisible and its complete transform are taken over here.
bool SVGBaseCls::Parse (const SvgAffine& outer)
{
    if (xml == nullptr)
        return false;
    tagName = xml->LocalName();
    id = xml->GetAttribute ("id");
    // The display lookup below does not climb, so "none" on an ancestor arrives through this flag
    // instead. A child cannot switch itself on again.
    if (parent != nullptr)
        isVisible = parent->isVisible;
    if (isVisible && SvgText::EqualsIgnoreCase (GetStyleAttribute ("display", {}, false), "none"))
        isVisible = false;
    // Visibility does climb, with the nearest value winning: a child that says "visible" inside a
    // hidden group does not get isHidden set.
    const std::string visibility = GetStyleAttribute ("visibility", {}, true);
    if (SvgText::EqualsIgnoreCase (visibility, "hidden") || SvgText::EqualsIgnoreCase (visibility, "collapse"))
        isHidden = true;

    // The element's own transform applies first, then the parent's, which already holds all those
    // above it, then outer. SVGCreateElement passes an identity as outer, so the view box mapping
    // given to the root enters once and reaches the children through their parents.
    transform = SVGParseTransform (*xml);
    if (parent != nullptr)
        transform = transform.FollowedBy (parent->transform);
    transform = transform.FollowedBy (outer);
    return true;
}

// The default for elements with no geometry of their own, such as those of unknown tags: they add
// nothing to the list.
void SVGBaseCls::ToPolyList (Corvantix::PolyList&, const VECTOR&, double) {}

std::string SVGBaseCls::GetStyleAttribute (const char* name, const std::string& defaultValue, bool inherit) const
{
    // Children ask their parents for the same properties again and again: the
    // answers are kept until the style sheet changes.
    const int version = document != nullptr ? document->GetStyleSheetVersion() : 0;
    // The default value and the inherit flag are part of the key, because the same name can
    // resolve differently with others. An answer from an older style sheet fails on the version
    // and is worked out anew.
    for (const CachedStyle& c : styleCache)
        if (c.inherit == inherit && c.sheetVersion == version && c.name[0] == name[0] && c.name == name
            && c.defaultValue == defaultValue)
            return c.value;
    std::string value = resolveStyle (name, defaultValue, inherit);
    // A drawing element asks for about a dozen properties.
    if (styleCache.empty())
        styleCache.reserve (12);
    styleCache.push_back ({ name, defaultValue, value, inherit, version });
    return value;
}

// Works out a property without the memo. The first source with a non-empty value wins, and an
// empty one lets the search go on to the next.
std::string SVGBaseCls::resolveStyle (const char* name, const std::string& defaultValue, bool inherit) const
{
    // Climbs through the parent's GetStyleAttribute, so each ancestor on the way memoizes its
    // answer as well. Above the root the trimmed default is the answer.
    auto inherited = [&]() -> std::string
    {
        if (parent != nullptr)
            return parent->GetStyleAttribute (name, defaultValue, true);
        return SvgText::Trim (defaultValue);
    };
    // The word "inherit" sends the search to the parent at once, skipping the weaker sources of
    // this element. In a lookup that does not inherit it is returned like any other value.
    auto isInherit = [inherit] (const std::string& v) { return inherit && SvgText::EqualsIgnoreCase (v, "inherit"); };

    // The cascade of CSS: the style attribute, then the class rules of the
    // style sheet, then the presentation attribute.
    if (xml != nullptr && ! xml->IsText())
    {
        const std::string* style = xml->FindAttribute ("style");
        if (style != nullptr && ! style->empty())
        {
            const std::string v = lookUpDeclaration (*style, name, {});
            if (isInherit (v))
                return inherited();
            if (! v.empty())
                return v;
        }
        if (const std::string* classes = xml->FindAttribute ("class"); classes != nullptr && document != nullptr)
        {
            for (const std::string& body : document->GetClassRules (*classes))
            {
                const std::string v = lookUpDeclaration (body, name, {});
                if (isInherit (v))
                    return inherited();
                if (! v.empty())
                    return v;
            }
        }
        if (const std::string* attribute = xml->FindAttribute (name))
        {
            const std::string v = SvgText::Trim (*attribute);
            if (isInherit (v))
                return inherited();
            if (! v.empty())
                return v;
        }
    }
    if (! inherit)
        return SvgText::Trim (defaultValue);
    return inherited();
}

void SVGBaseCls::DumpCommon (int indent) const
{
    // The width argument with an empty string prints indent blanks, here and in the lines below.
    std::printf ("%*s%s\n", indent, "", std::string (60, '-').c_str());
    std::printf ("%*sTag: %s\n", indent, "", tagName.c_str());
    std::printf ("%*s|Id: %s\n", indent, "", id.c_str());
    std::printf ("%*s|IsVisible: %s\n", indent, "", isVisible ? "true" : "false");
    std::printf ("%*s|IsHidden: %s\n", indent, "", isHidden ? "true" : "false");
    if (transform.IsIdentity())
        std::printf ("%*s|Transform: not set\n", indent, "");
    else
    {
        // Printed as the two rows of the matrix, x' first, which is why c stands beside a.
        std::printf ("%*s|Transform: [[%.3f, %.3f, %.3f],\n", indent, "", transform.a, transform.c, transform.e);
        std::printf ("%*s|            [%.3f, %.3f, %.3f]]\n", indent, "", transform.b, transform.d, transform.f);
    }
}

void SVGBaseCls::Dump (int indent) { DumpCommon (indent); }

//==============================================================================
SVGListCls::~SVGListCls()
{
    // The list owns its children.
    for (SVGBaseCls* c : children)
        delete c;
}

void SVGListCls::Clear()
{
    SVGBaseCls::Clear();
    for (SVGBaseCls* c : children)
        delete c;
    children.clear();
}

void SVGListCls::Dump (int indent)
{
    if (indent > 0)
        DumpCommon (indent);
    std::printf ("%*s|Count: %zu\n", indent, "", children.size());
    for (SVGBaseCls* c : children)
        c->Dump (indent + 2);
}

// Converts the children in document order and leaves the tree as it is. The error is tested after
// each child, so a failure deep in a nested group ends the loops of the groups around it too.
void SVGListCls::ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale)
{
    for (SVGBaseCls* c : children)
    {
        if (document != nullptr && document->StopRequested())
            return;
        c->ToPolyList (list, offset, scale);
        if (document != nullptr && ! document->GetError().empty())
            return;
    }
}

void SVGListCls::MoveToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale)
{
    // Each child goes as soon as it is converted; its parents stay until their
    // own turn, since style lookups climb to them.
    size_t done = 0;
    // Counts the children that are already deleted; the erase at the end removes exactly these.
    for (; done < children.size(); ++done)
    {
        if (document != nullptr && document->StopRequested())
            break;
        SVGBaseCls* c = children[done];
        // Goes down into a group so that its children are freed one at a time too, not all
        // together when the group is deleted.
        if (auto* group = dynamic_cast<SVGListCls*> (c))
            group->MoveToPolyList (list, offset, scale);
        else
            c->ToPolyList (list, offset, scale);
        delete c;
        // If a later conversion throws, the destructor then meets a null here, which delete
        // ignores, and not a freed child.
        children[done] = nullptr;
        if (document != nullptr && ! document->GetError().empty())
        {
            // The child that failed is gone already and has to be counted. With five children, an
            // error at index 2 leaves two in the list, while a stop before index 2 leaves three.
            ++done;
            break;
        }
    }
    children.erase (children.begin(), children.begin() + (std::ptrdiff_t) done);
}

bool SVGListCls::Parse (const SvgAffine& outer)
{
    return ParseChildren (outer);
}

// Kept apart from Parse so that SVGCls::Parse can call it with the view box mapping added to
// outer.
bool SVGListCls::ParseChildren (const SvgAffine& outer)
{
    // Has to come before the loop: each child reads this element's visibility and transform while
    // it is being created.
    const bool ok = SVGBaseCls::Parse (outer);
    if (xml != nullptr)
        for (const auto& child : xml->children)
        {
            // A stop leaves the children made so far in place and does not change the return
            // value; StopRequested is what tells of it.
            if (document != nullptr && document->StopRequested())
                break;
            children.push_back (SVGCreateElement (document, this, child.get()));
        }
    return ok;
}

//==============================================================================
SVGSwitchCls::~SVGSwitchCls() { delete chosen; }

void SVGSwitchCls::Clear()
{
    SVGBaseCls::Clear();
    delete chosen;
    chosen = nullptr;
}

void SVGSwitchCls::Dump (int indent)
{
    if (indent > 0)
        DumpCommon (indent);
    if (chosen != nullptr)
        chosen->Dump (indent + 2);
}

void SVGSwitchCls::ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale)
{
    if (chosen != nullptr)
        chosen->ToPolyList (list, offset, scale);
}

bool SVGSwitchCls::Parse (const SvgAffine& outer)
{
    const bool ok = SVGBaseCls::Parse (outer);
    if (xml == nullptr)
        return ok;
    // The first child is taken whatever its language, as something to fall back on: with children
    // marked "de" and "fr", the "de" one stays.
    bool first = true;
    for (const auto& child : xml->children)
    {
        const std::string language = child->IsText() ? std::string() : child->GetAttribute ("systemLanguage");
        const bool take = first || SvgText::StartsWithIgnoreCase (language, "en") || language.empty();
        const bool last = ! first && language.empty();
        first = false;
        if (! take)
            continue;
        // Only one child is held at a time, so the earlier choice is freed before the next is
        // created.
        delete chosen;
        chosen = SVGCreateElement (document, this, child.get());
        if (last)
            break;
    }
    return ok;
}

//==============================================================================
SVGCls::SVGCls (const juce::File& file, std::function<bool()> stop)
    : SVGListCls (this, nullptr, nullptr), shouldStop (std::move (stop))
{
    // Failures are not thrown: error is set and the object stays without a tree, so the caller has
    // to look at GetError.
    juce::MemoryBlock bytes;
    if (const juce::String why = ImportLimits::ReadInputFile (file, bytes); why.isNotEmpty())
    {
        error = why.toStdString();
        return;
    }
    std::string data (static_cast<const char*> (bytes.getData()), bytes.getSize());
    bytes.reset();

    // A compressed drawing (.svgz) is unpacked first, within the same bound.
    if (data.size() >= 2 && (unsigned char) data[0] == 0x1f && (unsigned char) data[1] == 0x8b)
    {
        // The first false makes the stream read straight from data without a copy, so data must
        // stay unchanged until the unpacking is over.
        juce::MemoryInputStream packed (data.data(), data.size(), false);
        juce::GZIPDecompressorInputStream unpacked (&packed, false, juce::GZIPDecompressorInputStream::gzipFormat);
        std::string text;
        char buffer[65536];
        for (;;)
        {
            const int got = unpacked.read (buffer, (int) sizeof (buffer));
            if (got <= 0)
                break;
            text.append (buffer, (size_t) got);
            // Tested after each block, so a small file that unpacks to a huge one is stopped at
            // most one buffer beyond the bound.
            if ((juce::int64) text.size() > ImportLimits::maxFileBytes)
            {
                error = "the compressed file unpacks to more than " + std::to_string (ImportLimits::maxFileBytes / (1024 * 1024)) + " MB";
                return;
            }
        }
        data.swap (text);
    }
    build (std::move (data));
}

SVGCls::SVGCls (const std::string& text, std::function<bool()> stop)
    : SVGListCls (this, nullptr, nullptr), shouldStop (std::move (stop))
{
    build (text);
}

// Calls shouldStop once in stopCheckElements calls, to keep it cheap for loops that ask at every
// element. Once it has said yes the answer stays yes, so all the nested loops wind up without
// asking again.
bool SVGCls::StopRequested()
{
    if (! stopped && shouldStop && ++elementsSinceCheck >= stopCheckElements)
    {
        elementsSinceCheck = 0;
        stopped = shouldStop();
    }
    return stopped;
}

SVGCls::~SVGCls()
{
    // The children refer to the XML: they go first.
    for (SVGBaseCls* c : children)
        delete c;
    // The base destructor, which runs afterwards, deletes the children as well; without this it
    // would free them a second time. Leaving the work to it would be too late, as the XML is a
    // member of this class and is destroyed before the base.
    children.clear();
}

void SVGCls::build (std::string data)
{
    std::string why;
    std::unique_ptr<SvgXmlNode> root = SvgXmlReader::Parse (data, why);
    // The tree holds what it needs of the text.
    std::string().swap (data);
    if (root == nullptr)
    {
        error = "this is not an SVG document: " + why;
        return;
    }
    if (! SvgText::EqualsIgnoreCase (root->tag, "svg"))
    {
        error = "this is not an SVG document (its outer element is <" + root->tag + ">)";
        return;
    }
    documentXml = std::move (root);
    xml = documentXml.get();
    // Must be done before Parse, since the elements look up their styles while they are created.
    collectStyleSheet (*documentXml, 0);
    if (! Parse ({}))
        documentXml.reset();
}

void SVGCls::collectStyleSheet (const SvgXmlNode& node, int depth)
{
    // Every style element counts for the whole document, wherever it stands
    // (in "defs" too); a later one's rules are found first.
    for (const auto& child : node.children)
    {
        if (child->IsText())
            continue;
        if (child->LocalName() == "style")
        {
            // Put in front, so that sheets A and then B are held as B, A. GetClassRules searches
            // from the front and resolveStyle takes the first value, which lets the later sheet
            // win.
            styleSheet = child->GetAllText() + "\n" + styleSheet;
            // Puts the answers in the elements' style memos out of date; classRules is emptied
            // because its bodies were cut from the old text.
            ++styleSheetVersion;
            classRules.clear();
        }
        else if (depth < SvgXmlReader::maxDepth)
            collectStyleSheet (*child, depth + 1);
    }
}

// Returns the declaration bodies of the rules that fit a class attribute, in the order in which
// they are to be tried. The reference points into the memo, so it must not be kept across a change
// of the style sheet.
const std::vector<std::string>& SVGCls::GetClassRules (const std::string& classValue)
{
    auto found = classRules.find (classValue);
    if (found != classRules.end())
        return found->second;

    // The entry is made before the search, so a class without rules is remembered too, as an empty
    // list.
    std::vector<std::string>& bodies = classRules[classValue];
    // The whole attribute first, then each of several class names in turn.
    std::vector<std::string> names { SvgText::Trim (classValue) };
    // For "a b" the names are "a b", "a" and "b". A single name is not added again, as its rules
    // would then be listed twice.
    const juce::StringArray tokens = juce::StringArray::fromTokens (Corvantix::ExternalUtf8ToJuceString (classValue), " \t\r\n", "");
    if (tokens.size() > 1)
        for (const auto& t : tokens)
            if (t.isNotEmpty())
                names.push_back (t.toStdString());

    for (const std::string& name : names)
    {
        if (name.empty())
            continue;
        const std::string key = "." + name;
        size_t at = 0;
        for (;;)
        {
            size_t match = std::string::npos;
            for (size_t i = at; i + key.size() <= styleSheet.size(); ++i)
            {
                size_t k = 0;
                while (k < key.size() && lower (styleSheet[i + k]) == lower (key[k]))
                    ++k;
                if (k == key.size())
                {
                    match = i;
                    break;
                }
            }
            if (match == std::string::npos)
                break;
            // The name counts only if '{' or ',' follows, blanks aside. In ".st10{" the search for
            // ".st1" meets a '0' and goes on; in ".a, .b {fill:red}" the comma after ".a" leads on
            // to the next '{' and the body "fill:red".
            size_t q = match + key.size();
            while (q < styleSheet.size() && (styleSheet[q] == ' ' || (styleSheet[q] >= 9 && styleSheet[q] <= 13)))
                ++q;
            size_t open = std::string::npos;
            if (q < styleSheet.size() && styleSheet[q] == '{')
                open = q;
            else if (q < styleSheet.size() && styleSheet[q] == ',')
                open = styleSheet.find ('{', q);
            if (open == std::string::npos)
            {
                at = match + 1;
                continue;
            }
            const size_t close = styleSheet.find ('}', open);
            // A rule that is never closed ends the search for this name; the bodies found before
            // it are kept.
            if (close == std::string::npos)
                break;
            bodies.push_back (styleSheet.substr (open + 1, close - open - 1));
            at = close + 1;
        }
    }
    return bodies;
}

void SVGCls::Clear()
{
    SVGListCls::Clear();
    size = { 0.0, 0.0, 100.0, 100.0 };
    viewBox = { 0.0, 0.0, 100.0, 100.0 };
    styleSheet.clear();
    // Clearing leaves the document's own style memo standing; the new number keeps its old answers
    // from matching.
    ++styleSheetVersion;
    classRules.clear();
}

void SVGCls::Dump (int indent)
{
    DumpCommon (indent);
    constexpr double mm = 25.4 / 96.0;
    std::printf ("%*s|Size:     [%.3f %.3f]px\n", indent, "", size.width, size.height);
    std::printf ("%*s|Size:     [%.3f %.3f]mm\n", indent, "", size.width * mm, size.height * mm);
    std::printf ("%*s|ViewBox:  [%.3f %.3f %.3f %.3f]px\n", indent, "", viewBox.x, viewBox.y, viewBox.width, viewBox.height);
    std::printf ("%*s|ViewBox:  [%.3f %.3f %.3f %.3f]mm\n", indent, "", viewBox.x * mm, viewBox.y * mm, viewBox.width * mm,
                 viewBox.height * mm);
    std::printf ("%*s|Count: %zu\n", indent, "", children.size());
    for (SVGBaseCls* c : children)
        c->Dump (indent + 2);
}

// Settles the size and the view box, then hands the mapping between them to ParseChildren as part
// of outer.
bool SVGCls::Parse (const SvgAffine& outer)
{
    if (xml == nullptr)
        return false;

    // The view box: four numbers, or none at all.
    double vx = 0.0, vy = 0.0, vw = 100.0, vh = 100.0;
    bool hasViewBox = false;
    int placementX = 0, placementY = 0;   // -1 left/top, 0 middle, 1 right/bottom
    bool stretch = false, slice = false;
    if (const std::string* box = xml->FindAttribute ("viewBox"))
    {
        const char* p = box->data();
        const char* end = p + box->size();
        std::string tx, ty;
        double w = 0.0, h = 0.0;
        // The numbers are read from left to right. If one of them is missing the whole view box is
        // dropped, and preserveAspectRatio with it.
        if (SVGParseNumberText (p, end, tx, true) && SVGParseNumberText (p, end, ty, true)
            && SVGParseCoord (p, end, w, true, 100.0) && SVGParseCoord (p, end, h, true, 100.0))
        {
            hasViewBox = true;
            vx = SVGNumberValue (tx) * (tx.back() == '%' ? 1.0 : suffixFactor (tx, 1.0));
            vy = SVGNumberValue (ty) * (ty.back() == '%' ? 1.0 : suffixFactor (ty, 1.0));
            // A width or height that is zero or negative would make the division below
            // meaningless, so 100 takes its place.
            vw = w > 0.0 ? w : 100.0;
            vh = h > 0.0 ? h : 100.0;
            const std::string aspect = SvgText::Trim (xml->GetAttribute ("preserveAspectRatio"));
            if (SvgText::EqualsIgnoreCase (aspect, "none"))
                stretch = true;
            else if (! aspect.empty())
            {
                slice = SvgText::ContainsIgnoreCase (aspect, "slice");
                // An alignment that names neither side counts as the middle.
                placementX = SvgText::ContainsIgnoreCase (aspect, "xMin") ? -1 : SvgText::ContainsIgnoreCase (aspect, "xMax") ? 1 : 0;
                placementY = SvgText::ContainsIgnoreCase (aspect, "yMin") ? -1 : SvgText::ContainsIgnoreCase (aspect, "yMax") ? 1 : 0;
            }
        }
    }

    auto length = [this] (const char* name, double fallback)
    {
        const std::string* t = xml->FindAttribute (name);
        const double v = t != nullptr ? SVGGetCoordLength (*t, fallback) : fallback;
        // A size that is not a positive finite number is the view box's.
        return std::isfinite (v) && v > 0.0 ? v : (fallback > 0.0 ? fallback : 100.0);
    };
    // Without a width the view box's is used, and percentages refer to it too: "50%" with a view
    // box 200 wide gives 100 px.
    const double width = length ("width", vw);
    const double height = length ("height", vh);

    // Without a view box it equals the size, and mapping stays the identity.
    viewBox = hasViewBox ? SvgRect { vx, vy, vw, vh } : SvgRect { 0.0, 0.0, width, height };
    size = { 0.0, 0.0, width, height };

    SvgAffine mapping;
    if (hasViewBox)
    {
        double sx = width / vw, sy = height / vh;
        // One factor for both axes keeps the proportions: the smaller shows the whole view box,
        // the larger ("slice") fills the whole size. A 100 x 50 box in 200 x 200 px has the
        // factors 2 and 4 and is scaled by 2.
        if (! stretch)
            sx = sy = slice ? std::max (sx, sy) : std::min (sx, sy);
        // The gap before the drawing along one axis. In that example the height uses 100 of 200
        // px, so the middle placement gives 50. With slice the gap can be negative, and the
        // drawing then sticks out.
        auto place = [] (int where, double room, double used) { return where < 0 ? 0.0 : where > 0 ? room - used : (room - used) * 0.5; };
        const double tx = stretch ? -vx * sx : place (placementX, width, vw * sx) - vx * sx;
        const double ty = stretch ? -vy * sy : place (placementY, height, vh * sy) - vy * sy;
        mapping = { sx, 0.0, 0.0, sy, tx, ty };
    }
    return ParseChildren (mapping.FollowedBy (outer));
}

// Checks an outline's coordinates and adds its estimated vertices to the total of the whole
// drawing. Once an error is set, every further outline is refused.
bool SVGCls::AcceptOutline (const SvgPath& p)
{
    if (! error.empty())
        return false;
    juce::int64 added = 1;
    double cx = 0.0, cy = 0.0;
    // Written as a negated comparison so that NaN, for which every comparison is false, counts as
    // too far.
    auto far = [] (double v) { return ! (std::fabs (v) <= maxCoordinate); };
    auto polygonLength = [] (std::initializer_list<double> xy)
    {
        const double* v = xy.begin();
        double length = 0.0;
        for (size_t i = 2; i + 1 < xy.size(); i += 2)
            length += std::hypot (v[i] - v[i - 2], v[i + 1] - v[i - 1]);
        return length;
    };
    // A curve is sampled as the conversion samples it (4 a control point at
    // least, else one every 12.5 px of its control polygon), and each sample
    // becomes up to two arcs.
    auto curveVertices = [] (int controls, double length)
    {
        // A cubic with a control polygon of 500 px gives 40 samples and so 80 vertices; a very
        // short one still gives 16 samples and 32 vertices.
        return 2 * std::max<juce::int64> (4 * controls, std::llround (2.0 * length / 25.0));
    };
    for (const SvgPath::Element& e : p.GetElements())
    {
        using Type = SvgPath::Type;
        // Inside the switch, break means a bad coordinate and leads to the error below it, while
        // continue goes on to the next piece. The coordinates are tested before the length is
        // taken, so llround gets a finite number.
        switch (e.type)
        {
            case Type::startNewSubPath:
            case Type::lineTo:
                if (far (e.x1) || far (e.y1))
                    break;
                ++added;
                cx = e.x1;
                cy = e.y1;
                continue;
            case Type::quadraticTo:
                if (far (e.x1) || far (e.y1) || far (e.x2) || far (e.y2))
                    break;
                added += curveVertices (3, polygonLength ({ cx, cy, e.x1, e.y1, e.x2, e.y2 }));
                cx = e.x2;
                cy = e.y2;
                continue;
            case Type::cubicTo:
                if (far (e.x1) || far (e.y1) || far (e.x2) || far (e.y2) || far (e.x3) || far (e.y3))
                    break;
                added += curveVertices (4, polygonLength ({ cx, cy, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3 }));
                cx = e.x3;
                cy = e.y3;
                continue;
            default:
                ++added;
                continue;
        }
        error = "the drawing has a coordinate beyond " + std::to_string ((long long) maxCoordinate) + " px or one that is not a number";
        return false;
    }
    // Summed over all outlines, so many small ones can reach the limit as well as a single large
    // one.
    vertexCount += added;
    if (vertexCount > maxVertices)
    {
        error = "the drawing would need more than " + std::to_string (maxVertices) + " vertices";
        return false;
    }
    return true;
}

//==============================================================================
SVGBaseCls* SVGCreateElement (SVGCls* document, SVGBaseCls* parent, const SvgXmlNode* xml)
{
    // A text node has no tag and so becomes a plain SVGBaseCls, which draws nothing.
    const std::string tag = xml->IsText() ? std::string() : xml->LocalName();
    SVGBaseCls* e = nullptr;
    bool known = true;
    if (tag == "style") e = new SVGStyleCls (document, parent, xml);
    else if (tag == "g" || tag == "a") e = new SVGListCls (document, parent, xml);
    else if (tag == "switch") e = new SVGSwitchCls (document, parent, xml);
    else if (tag == "path") e = new SVGPathCls (document, parent, xml);
    else if (tag == "rect") e = new SVGRectCls (document, parent, xml);
    else if (tag == "circle") e = new SVGCircleCls (document, parent, xml);
    else if (tag == "ellipse") e = new SVGEllipseCls (document, parent, xml);
    else if (tag == "line") e = new SVGLineCls (document, parent, xml);
    else if (tag == "polyline") e = new SVGPolylineCls (document, parent, xml);
    else if (tag == "polygon") e = new SVGPolygonCls (document, parent, xml);
    else if (tag == "text") e = new SVGTextCls (document, parent, xml);
    else
    {
        // Stands in the tree for its tag alone: SVGBaseCls::Parse makes no children, so shapes
        // inside an unknown element, "defs" for one, are not created.
        e = new SVGBaseCls (document, parent, xml);
        known = false;
    }
    // Virtual, so a group builds its whole subtree within this call. The caller owns the element
    // that is returned.
    e->Parse ({});
    // Its children have read what they inherit: a drawing's worth of these
    // memos would outweigh its outlines.
    e->ReleaseStyleCache();
    // Added after Parse, which sets tagName anew and would wipe it out.
    if (! known)
        e->tagName += " (NOT IMPLEMENTED)";
    return e;
}
