#pragma once

#include "core/Vector.h"
#include "import/svg/SvgGeometry.h"
#include "import/svg/SvgXml.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvantix
{
class PolyList;
}

class SVGCls;

/** An element of an SVG document's tree: its identity, visibility and
    accumulated transform (from its own user space to document px). Stands
    for every element that draws nothing; the drawing elements and the
    containers derive from it. Each object is read from one node of the
    document's XML, which the root owns. */
class SVGBaseCls
{
public:
    SVGBaseCls (SVGCls* document, SVGBaseCls* parent, const SvgXmlNode* xml);
    virtual ~SVGBaseCls() = default;

    SVGBaseCls (const SVGBaseCls&) = delete;
    SVGBaseCls& operator= (const SVGBaseCls&) = delete;

    /** A listing for diagnosis on standard output. */
    virtual void Dump (int indent);
    /** Appends the element's outlines as polylines: px times scale (the
        output unit per px), y negated, moved by offset. */
    virtual void ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale);
    virtual void Clear();
    /** Reads the element from its XML; false only when there is none. */
    virtual bool Parse (const SvgAffine& outer);

    /** The value of a style property for this element: its presentation
        attribute, its style attribute, the class rules of the document's
        style sheet, then (with inherit) its parent's value; the default when
        none gives one. */
    std::string GetStyleAttribute (const char* name, const std::string& defaultValue, bool inherit) const;
    /** Frees the element's memo of style values (a later lookup resolves
        again, to the same value): done once its subtree is read. */
    void ReleaseStyleCache() { std::vector<CachedStyle>().swap (styleCache); }

    SVGCls* document;
    SVGBaseCls* parent;
    const SvgXmlNode* xml;
    std::string tagName;
    std::string id;
    bool isVisible = true;
    bool isHidden = false;
    SvgAffine transform;

protected:
    void DumpCommon (int indent) const;

private:
    std::string resolveStyle (const char* name, const std::string& defaultValue, bool inherit) const;

    struct CachedStyle
    {
        std::string name, defaultValue, value;
        bool inherit;
        int sheetVersion;
    };
    mutable std::vector<CachedStyle> styleCache;
};

/** An element with an ordered list of owned children ("g", "a"). */
class SVGListCls : public SVGBaseCls
{
public:
    using SVGBaseCls::SVGBaseCls;
    ~SVGListCls() override;

    void Dump (int indent) override;
    void ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale) override;
    /** ToPolyList that deletes each element once its outlines are in the
        list, so that the parsed drawing and its polylines are not both held
        whole; the list is left without the children it converted. */
    void MoveToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale);
    void Clear() override;
    bool Parse (const SvgAffine& outer) override;

    std::vector<SVGBaseCls*> children;

protected:
    bool ParseChildren (const SvgAffine& outer);
};

/** A "style" element: its rules are part of the document's style sheet,
    which the root collects from every style element before the tree is
    built. */
class SVGStyleCls : public SVGBaseCls
{
public:
    using SVGBaseCls::SVGBaseCls;
};

/** A "switch" element: owns the one child it chose. */
class SVGSwitchCls : public SVGBaseCls
{
public:
    using SVGBaseCls::SVGBaseCls;
    ~SVGSwitchCls() override;

    void Dump (int indent) override;
    void ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale) override;
    void Clear() override;
    bool Parse (const SvgAffine& outer) override;

    SVGBaseCls* chosen = nullptr;
};

/** The root "svg" element and the document: its size in px, its view box
    and the mapping between them, the style sheet and the parsed XML.

    Built from a file, it reads the XML safely (see SvgXmlReader) and the
    whole tree at once. documentXml is null when the file is not an SVG
    document; GetError then says why. ToPolyList refuses geometry that no
    machine could cut (coordinates beyond maxCoordinate px, more than
    maxVertices vertices): it stops adding and GetError says why. */
class SVGCls : public SVGListCls
{
public:
    static constexpr double maxCoordinate = 1.0e8;          ///< px, about 26 km
    static constexpr juce::int64 maxVertices = 5000000;

    /** shouldStop, when given, is asked every stopCheckElements elements
        while the tree is built and while its outlines are made; true stops
        both (IsStopped), leaving the document incomplete. */
    explicit SVGCls (const juce::File& file, std::function<bool()> shouldStop = {});
    /** A document from text (tests, tools). */
    explicit SVGCls (const std::string& text, std::function<bool()> shouldStop = {});
    ~SVGCls() override;

    void Dump (int indent) override;
    void Clear() override;
    bool Parse (const SvgAffine& outer) override;

    /** Why the file could not be read, or why its geometry was refused. */
    const std::string& GetError() const noexcept { return error; }

    static constexpr int stopCheckElements = 1024;
    /** Counts an element and asks the stop check every stopCheckElements;
        true from the first true answer on. */
    bool StopRequested();
    bool IsStopped() const noexcept { return stopped; }

    /** False (and the reason kept) when an outline would reach beyond
        maxCoordinate or the document beyond maxVertices; otherwise its
        vertices are counted. */
    bool AcceptOutline (const SvgPath& path);

    /** The class rule bodies that a class attribute value selects, in the
        order of the search. */
    const std::vector<std::string>& GetClassRules (const std::string& classValue);
    int GetStyleSheetVersion() const noexcept { return styleSheetVersion; }

    SvgRect size { 0.0, 0.0, 100.0, 100.0 };
    SvgRect viewBox { 0.0, 0.0, 100.0, 100.0 };
    std::string styleSheet;
    std::unique_ptr<SvgXmlNode> documentXml;

private:
    /** Reads the XML from data, which it frees before the tree is built. */
    void build (std::string data);
    void collectStyleSheet (const SvgXmlNode& node, int depth);

    std::string error;
    std::function<bool()> shouldStop;
    bool stopped = false;
    int elementsSinceCheck = 0;
    int styleSheetVersion = 0;
    std::map<std::string, std::vector<std::string>> classRules;
    juce::int64 vertexCount = 0;
};

//==============================================================================
/** The element factory: the element of that XML node, already parsed. */
SVGBaseCls* SVGCreateElement (SVGCls* document, SVGBaseCls* parent, const SvgXmlNode* xml);

/** The "transform" attribute of the element (the identity without one). */
SvgAffine SVGParseTransform (const SvgXmlNode& xml);
/** A length in px: the number at the start of the text and its unit. */
double SVGGetCoordLength (const std::string& text, double percentBase);
/** The next number token at p (before end): separators (white space and
    commas) skipped, the token into out, separators after it skipped. With
    units the letters after the number belong to the token. False (p at the
    token's start) when no number starts there. */
bool SVGParseNumberText (const char*& p, const char* end, std::string& out, bool allowUnits);
/** SVGParseNumberText, then the token in px as SVGGetCoordLength reads it; 0 on failure. */
bool SVGParseCoord (const char*& p, const char* end, double& out, bool allowUnits, double percentBase);
/** The value of a number token (decimal, '.' whatever the locale). */
double SVGNumberValue (const std::string& token);

namespace SvgText
{
std::string Trim (const std::string& s);
bool EqualsIgnoreCase (const std::string& a, const char* b);
bool StartsWithIgnoreCase (const std::string& s, const char* prefix);
bool ContainsIgnoreCase (const std::string& s, const char* part);
}
