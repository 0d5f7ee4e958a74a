#include "globals/GlyphOutlineMaker.h"

#include "core/BuiltinFont.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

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

    void makeGlyphOutline (juce::Path& path, juce::Rectangle<float>& bounds, const juce::String& text,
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
            const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (Corvantix::BuiltinFontData(), Corvantix::BuiltinFontDataSize());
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

void GlyphOutlineMaker::Text2Path (juce::Path& path, juce::Rectangle<float>& bounds, const juce::String& text,
                                   const juce::String& fontName, double height, bool italic, bool bold)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        makeGlyphOutline (path, bounds, text, fontName, height, italic, bold);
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
        makeGlyphOutline (job->path, job->bounds, job->text, job->fontName, job->height, job->italic, job->bold);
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

Corvantix::OutlinePath GlyphOutlineMaker::ToOutline (const juce::Path& path)
{
    Corvantix::OutlinePath outline;
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: outline.StartNewSubPath (it.x1, it.y1); break;
            case juce::Path::Iterator::lineTo:          outline.LineTo (it.x1, it.y1); break;
            case juce::Path::Iterator::quadraticTo:     outline.QuadraticTo (it.x1, it.y1, it.x2, it.y2); break;
            case juce::Path::Iterator::cubicTo:         outline.CubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
            case juce::Path::Iterator::closePath:       outline.CloseSubPath(); break;
            default: break;
        }
    }
    return outline;
}

Corvantix::OutlinePath GlyphOutlineMaker::MakeOutline (const juce::String& text, const juce::String& fontName,
                                                       double height, bool italic, bool bold)
{
    juce::Path path;
    juce::Rectangle<float> bounds;
    Text2Path (path, bounds, text, fontName, height, italic, bold);
    return ToOutline (path);
}
