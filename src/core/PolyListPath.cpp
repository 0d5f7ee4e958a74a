// The one file of the polyline library that uses the framework's graphics
// module: text outlines come from its font engine and paths are its Path.
#include "core/PolyList.h"

#include "core/BuiltinFont.h"
#include "core/SplineCls.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace Corvantix
{
namespace
{
    /** A text outline to be made on the message thread. Shared between the
        waiting caller and the posted call, so that a caller that stops waiting
        leaves nothing dangling behind. */
    struct OutlineJob
    {
        juce::String text, fontName;
        double height = 0.0;
        bool italic = false, bold = false;
        juce::Path path;
        juce::Rectangle<float> bounds;
        juce::WaitableEvent done;
    };

    void MakeOutline (juce::Path& path, juce::Rectangle<float>& bounds, const juce::String& text,
                      const juce::String& fontName, double height, bool italic, bool bold)
    {
        bounds = {};

        juce::Font font;
        if (fontName.isNotEmpty())
        {
            const int style = (bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0);
            font = juce::Font (fontName, 12.0f, style).withPointHeight (static_cast<float> (height));
        }
        else
        {
            const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (BuiltinFontData(), BuiltinFontDataSize());
            if (face == nullptr)
                return;
            font = juce::Font (face).withPointHeight (static_cast<float> (height));
        }

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        const float ascent = font.getAscent();
        const float fontHeight = font.getHeight();
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const juce::PositionedGlyph& g = glyphs.getGlyph (i);
            g.createPath (path);
            const float width = g.getRight() - g.getLeft();
            if (width > 0.0f && fontHeight > 0.0f)
                bounds = bounds.getUnion ({ g.getLeft(), g.getBaselineY() - ascent, width, fontHeight });
        }
    }

    /** How long one wait for the message thread lasts before the caller checks
        that the message loop still runs. */
    constexpr int waitSliceMs = 100;
}

void PolyList::Text2Path (juce::Path& path, juce::Rectangle<float>& bounds, const juce::String& text,
                          const juce::String& fontName, double height, bool italic, bool bold)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        MakeOutline (path, bounds, text, fontName, height, italic, bold);
        return;
    }

    bounds = {};
    // Without a message loop there is no thread that may use the font engine.
    if (mm == nullptr || mm->hasStopMessageBeenSent())
        return;

    auto job = std::make_shared<OutlineJob>();
    job->text = text;
    job->fontName = fontName;
    job->height = height;
    job->italic = italic;
    job->bold = bold;

    const bool posted = juce::MessageManager::callAsync ([job]
    {
        MakeOutline (job->path, job->bounds, job->text, job->fontName, job->height, job->italic, job->bold);
        job->done.signal();
    });
    if (! posted)
        return;

    // The outline is needed before the caller can go on, so it waits as long
    // as the message thread takes; it gives up only when the message loop is
    // stopping and the posted call may never run.
    while (! job->done.wait (waitSliceMs))
    {
        auto* current = juce::MessageManager::getInstanceWithoutCreating();
        if (current == nullptr || current->hasStopMessageBeenSent())
            return;
    }
    path.addPath (job->path);
    bounds = job->bounds;
}

void PolyList::AddPath (const juce::Path& path, const POSITION& offset, bool open, double scale, double z)
{
    auto transformed = [&offset, scale] (std::unique_ptr<Vertex> v)
    {
        v->end *= scale;
        v->end += offset;
        if (v->direction != 0)
            v->centre = v->centre * scale + offset.GetXYZ();
        return v;
    };
    auto straight = [&] (double x, double y) { return transformed (std::make_unique<Vertex> (x, y, z)); };

    polys.push_back (std::make_unique<Poly>());
    Poly* current = polys.back().get();
    double cx = 0.0, cy = 0.0, sx = 0.0, sy = 0.0;

    auto addCurve = [&] (int degree, std::initializer_list<std::pair<double, double>> controls, double ex, double ey)
    {
        SplineCls spline;
        spline.degree = degree;
        auto addControl = [&spline] (double x, double y)
        {
            SplineCls::ControlPoint* p = spline.AddPoint();
            p->x = x;
            p->y = y;
            p->weight = 1.0;
        };
        addControl (cx, cy);
        for (const auto& c : controls)
            addControl (c.first, c.second);
        addControl (ex, ey);

        // The curve's vertices lie at the path's height and leave A to W
        // undefined like the straight ones, so that an outline is one flat
        // shape and closes where it began.
        std::vector<std::unique_ptr<Vertex>> curve;
        spline.ToVertices (spline.GetSegmentCount (4, 1.0, 25.0), curve, z);
        for (std::size_t i = 1; i < curve.size(); ++i)
        {
            for (int axis = 3; axis < POSITION::numAxes; ++axis)
                curve[i]->end[axis] = GeomValue::Undefined();
            current->AddVertex (transformed (std::move (curve[i])));
        }
        cx = ex;
        cy = ey;
    };

    // Framework paths have y growing downwards; polylines have it upwards.
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                if (current->GetCount() > 0)
                {
                    polys.push_back (std::make_unique<Poly>());
                    current = polys.back().get();
                }
                cx = sx = it.x1;
                cy = sy = -it.y1;
                current->AddVertex (straight (cx, cy));
                break;

            case juce::Path::Iterator::lineTo:
                cx = it.x1;
                cy = -it.y1;
                current->AddVertex (straight (cx, cy));
                break;

            case juce::Path::Iterator::quadraticTo:
                addCurve (2, { { it.x1, -it.y1 } }, it.x2, -it.y2);
                break;

            case juce::Path::Iterator::cubicTo:
                addCurve (3, { { it.x1, -it.y1 }, { it.x2, -it.y2 } }, it.x3, -it.y3);
                break;

            case juce::Path::Iterator::closePath:
                if (cx != sx || cy != sy)
                {
                    if (! open)
                        current->AddVertex (straight (sx, sy));
                }
                cx = sx;
                cy = sy;
                break;

            default:
                break;
        }
    }
}

void PolyList::AddText (const juce::String& text, const juce::String& fontName, bool italic, double height,
                        double scale, bool bold, const POSITION& offset, bool open, bool zFlag)
{
    juce::Path path;
    juce::Rectangle<float> bounds;
    Text2Path (path, bounds, text, fontName, height, italic, bold);
    AddPath (path, offset, open, scale, zFlag ? 1.0 : 0.0);
}
} // namespace Corvantix
