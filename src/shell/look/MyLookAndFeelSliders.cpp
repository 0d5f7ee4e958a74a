// MyLookAndFeel: sliders, scroll bars, progress bars, corner resizers and layout resizer bars.
#include "shell/look/MyLookAndFeel.h"

#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"
#include "shell/look/GlassDrawing.h"
#include "shell/look/MySliderLabelComp.h"

namespace
{
// The radius getSliderThumbRadius() reports is at most 7 + 2 = 9, while drawLinearSliderThumb()
// takes the extra 2 off again and draws a knob of at most 7. Both places have to use the same
// thumbRadiusExtra or the drawn knob changes size.
constexpr int maxThumbRadius = 7;
constexpr int thumbRadiusExtra = 2;
constexpr int sideTextBoxMargin = 30;       // a text box left or right leaves this much of the slider
constexpr int verticalTextBoxMargin = 15;   // a text box above or below leaves this much
constexpr int scrollbarWidth = 18;
constexpr int stripeTickMs = 15;            // the progress stripes move one pixel per tick
constexpr float stripeOpacity = 0.85f;
constexpr int boldProgressTextHeight = 27;

// The layout, the painting and the text box colours all branch on this one test, since a bar has
// its text box on top of the bar instead of beside it. A further bar-like style would have to be
// added here for the three to stay in step.
bool isBarStyle (const juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    return style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}

juce::Rectangle<int> reducedByOne (juce::Rectangle<int> r)
{
    // The size stops at 0, so a rectangle 1 pixel wide becomes 0 wide and not -1. The origin still
    // moves by 1 in that case.
    return { r.getX() + 1, r.getY() + 1, juce::jmax (0, r.getWidth() - 2), juce::jmax (0, r.getHeight() - 2) };
}

/** A slider's knob colour: the thumb colour with the focus saturation, then
    contrasting for the press and hover states. */
juce::Colour knobColour (juce::Slider& slider)
{
    const bool enabled = slider.isEnabled();
    // A disabled slider gets the 0.9 saturation even when it holds the keyboard focus. The first
    // contrast step applies in every state, so the press and hover steps below come on top of it.
    auto k = slider.findColour (juce::Slider::thumbColourId)
                 .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f)
                 .contrasting (0.2f);
    if (enabled)
    {
        // The press is tested before the hover because isMouseOverOrDragging() is also true during
        // a drag, which would otherwise get the weaker 0.1 step.
        if (slider.isMouseButtonDown())
            k = k.contrasting (0.2f);
        else if (slider.isMouseOverOrDragging())
            k = k.contrasting (0.1f);
    }
    return k;
}

/** The knob centre of a one-value slider: the knob travels between the track's
    ends instead of hanging over them. */
juce::Point<float> knobCentre (int x, int y, int width, int height, float sliderPos, float r, bool vertical)
{
    // The full range of positions is squeezed into the length minus one knob diameter. With y = 0,
    // height = 100 and r = 7, position 0 gives 7, 50 stays at 50 and 100 gives 7 + 100 * 86 / 100
    // = 93, so the knob's edge touches the track's end without passing it. getSliderLayout()
    // leaves no room for the knob, which is why the correction is made here.
    if (vertical)
        return { (float) x + (float) width * 0.5f, (float) y + r + (sliderPos - (float) y) * ((float) height - 2 * r) / (float) height };
    return { (float) x + r + (sliderPos - (float) x) * ((float) width - 2 * r) / (float) width, (float) y + (float) height * 0.5f };
}
}

//==============================================================================
juce::Slider::SliderLayout MyLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    const auto bounds = slider.getLocalBounds();
    const int w = bounds.getWidth(), h = bounds.getHeight();
    const auto position = slider.getTextBoxPosition();
    const bool bar = isBarStyle (slider);

    // textBoxBounds keeps its default empty rectangle here, so the slider has the whole area to
    // itself.
    if (position == juce::Slider::NoTextBox)
    {
        layout.sliderBounds = bar ? reducedByOne (bounds) : bounds;
        return layout;
    }

    const bool sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    const bool upright = position == juce::Slider::TextBoxAbove || position == juce::Slider::TextBoxBelow;
    // Only the axis along which the box sits beside the slider gives up a margin. A slider 100
    // wide with a box of 90 at the left gets min (90, 100 - 30) = 70, while the same box above may
    // take its 90. For a slider narrower than the margin the difference is negative, and the outer
    // jmax turns it into 0.
    const int tbw = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), sideways ? w - sideTextBoxMargin : w));
    const int tbh = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), upright ? h - verticalTextBoxMargin : h));

    if (bar)
    {
        // The text box covers the whole bar whatever side was asked for, and the requested box
        // size plays no part. The bar itself lies one pixel further in, so that the label's
        // outline stays visible around it.
        layout.textBoxBounds = bounds;
        layout.sliderBounds = reducedByOne (bounds);
        return layout;
    }

    // The box starts out centred on both axes, and the switch then moves it to an edge on one axis
    // and cuts the same strip from the slider's area. For w = 200, h = 40 and a box of 60 by 20 at
    // the right, tx becomes 140, ty stays at 10 and the slider keeps the left 140 pixels.
    int tx = (w - tbw) / 2, ty = (h - tbh) / 2;
    auto area = bounds;
    switch (position)
    {
        case juce::Slider::TextBoxLeft:  tx = 0;       area.removeFromLeft (tbw);   break;
        case juce::Slider::TextBoxRight: tx = w - tbw; area.removeFromRight (tbw);  break;
        case juce::Slider::TextBoxAbove: ty = 0;       area.removeFromTop (tbh);    break;
        case juce::Slider::TextBoxBelow: ty = h - tbh; area.removeFromBottom (tbh); break;
        case juce::Slider::NoTextBox:
        default: break;
    }
    layout.textBoxBounds = { tx, ty, tbw, tbh };
    layout.sliderBounds = area;
    return layout;
}

int MyLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Half the shorter side limits the knob on small sliders: 200 by 10 gives min (7, 5, 100) + 2
    // = 7, of which drawLinearSliderThumb() draws 5.
    return juce::jmin (maxThumbRadius, slider.getHeight() / 2, slider.getWidth() / 2) + thumbRadiusExtra;
}

void MyLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    if (! isBarStyle (slider))
    {
        // The background goes first because the thumb is painted over the track.
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const bool enabled = slider.isEnabled();
    const auto base = slider.findColour (juce::Slider::thumbColourId)
                          .withAlpha (enabled && slider.isMouseOverOrDragging() ? 0.9f : 0.75f);

    g.setColour (juce::Colour (MySettings.uiColorOutline));
    // This line takes the bottom pixel row. The horizontal bar starts at y + 1 and is height - 2
    // high, so it ends just above it.
    g.fillRect (x + 2, y + height - 1, width - 4, 1);

    const float t = enabled ? 0.9f : 0.3f;
    // The horizontal bar runs from the left edge to sliderPos, the vertical one from sliderPos
    // down to the bottom, as larger values lie higher up. Near the minimum the size can go
    // negative: with x = 0 and sliderPos = 0 the width is -2. The size test below drops such a bar
    // before it reaches DrawGlassBar().
    juce::Rectangle<float> barArea;
    if (style == juce::Slider::LinearBar)
        barArea = { (float) x + 1, (float) y + 1, sliderPos - (float) x - 2, (float) height - 2 };
    else
        barArea = { (float) x + 1, sliderPos + 1, (float) width - 2, (float) height - sliderPos - 2 };

    // A bar thinner than its outline would only show the outline.
    if (barArea.getWidth() > 1.1f * t && barArea.getHeight() > 1.1f * t)
        Corvantix::DrawGlassBar (g, base, barArea.getX(), barArea.getY(), barArea.getWidth(), barArea.getHeight(), t);
}

void MyLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float,
                                                float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const bool vertical = slider.isVertical();
    // The inset is a quarter of the slider's thickness on all four sides, which leaves a track
    // half as thick as the slider. At a thickness of 20 the inset is 5, the track is 10 thick and
    // its corner radius of 5 makes the ends full half circles.
    const float i = 0.25f * (float) (vertical ? width : height);
    const float across = (float) (vertical ? width : height) - 2 * i;
    juce::Path track;
    track.addRoundedRectangle ((float) x + i, (float) y + i, (float) width - 2 * i, (float) height - 2 * i, across * 0.5f);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillPath (track);
    // The outline is stroked after the fill, which would otherwise cover its inner half.
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (track, juce::PathStrokeType (1.0f));
}

void MyLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    // getSliderThumbRadius() includes the extra 2 pixels, so they come off to get the radius that
    // is really drawn.
    const float r = (float) (getSliderThumbRadius (slider) - thumbRadiusExtra);
    const auto k = knobColour (slider);
    const float t = slider.isEnabled() ? 0.8f : 0.3f;
    const bool vertical = slider.isVertical();

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const auto c = knobCentre (x, y, width, height, sliderPos, r, vertical);
        // A sphere no wider than its outline is left out. A slider 1 pixel high has r = 0 because
        // of the integer division, and nothing is drawn.
        if (2 * r > t)
            Corvantix::DrawGlassSphere (g, c.x - r, c.y - r, 2 * r, k, t);
        return;
    }
    // Past this point only the range styles are left, and any other style draws no thumb here.
    if (! slider.isTwoValue() && ! slider.isThreeValue())
        return;

    // The range styles keep the version-2 placement: the value's knob and the
    // range pointers sit at the positions themselves.
    if (slider.isThreeValue() && 2 * r > t)
    {
        if (vertical)
            Corvantix::DrawGlassSphere (g, (float) x + (float) width * 0.5f - r, sliderPos - r, 2 * r, k, t);
        else
            Corvantix::DrawGlassSphere (g, sliderPos - r, (float) y + (float) height * 0.5f - r, 2 * r, k, t);
    }

    if (vertical)
    {
        // sr only shifts the second pointer along the track and does not shrink it: both are drawn
        // 2 * r in size. With r = 5 and a width of 10, sr is 4.
        const float sr = juce::jmin (r, (float) width * 0.4f);
        // The minimum's pointer ends at the centre line and the maximum's begins there, so equal
        // values still show two separate pointers. On a slider too narrow for 2 * r on each side,
        // the jmax and jmin keep them from leaving it, and they then overlap.
        juce::LookAndFeel_V2::drawGlassPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - r * 2.0f),
                                                minSliderPos - r, r * 2.0f, k, t, 1);
        juce::LookAndFeel_V2::drawGlassPointer (g, juce::jmin ((float) x + (float) width - r * 2.0f, (float) x + (float) width * 0.5f),
                                                maxSliderPos - sr, r * 2.0f, k, t, 3);
    }
    else
    {
        // The same arrangement with the axes swapped: the minimum's pointer lies above the centre
        // line, the maximum's below it.
        const float sr = juce::jmin (r, (float) height * 0.4f);
        juce::LookAndFeel_V2::drawGlassPointer (g, minSliderPos - sr, juce::jmax (0.0f, (float) y + (float) height * 0.5f - r * 2.0f),
                                                r * 2.0f, k, t, 2);
        juce::LookAndFeel_V2::drawGlassPointer (g, maxSliderPos - r, juce::jmin ((float) y + (float) height - r * 2.0f, (float) y + (float) height * 0.5f),
                                                r * 2.0f, k, t, 4);
    }
}

void MyLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                      float startAngle, float endAngle, juce::Slider& slider)
{
    juce::LookAndFeel_V2::drawRotarySlider (g, x, y, width, height, pos, startAngle, endAngle, slider);
}

juce::Button* MyLookAndFeel::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    return juce::LookAndFeel_V2::createSliderButton (slider, isIncrement);
}

juce::Label* MyLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The label is handed over as a raw pointer, and the slider that asked for it becomes its
    // owner.
    auto* label = new MySliderLabelComp();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    // The colours come from the look's own table, not from the slider.
    const auto text = findColour (juce::Slider::textBoxTextColourId);
    const auto back = findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = findColour (juce::Slider::textBoxOutlineColourId);
    const bool bar = isBarStyle (slider);
    const juce::Colour clear (0x00000000u);
    // withAlpha() replaces the alpha, so beside a normal slider the editor is opaque even if the
    // table's colour is not. Over a bar it stays at 0.7, and the bar remains visible while a value
    // is typed.
    const auto editorBack = back.withAlpha (bar ? 0.7f : 1.0f);

    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::Label::textWhenEditingColourId, text);
    label->setColour (juce::TextEditor::textColourId, text);
    label->setColour (juce::TextEditor::highlightedTextColourId, text);
    // In the bar styles the label lies over the whole bar, as getSliderLayout() places it, and a
    // filled background would hide the value. The same holds while editing, where the editor
    // brings its own translucent background.
    label->setColour (juce::Label::backgroundColourId, bar ? clear : back);
    label->setColour (juce::Label::backgroundWhenEditingColourId, bar ? clear : back);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::Label::outlineWhenEditingColourId, outline.contrasting (0.15f));
    label->setColour (juce::TextEditor::backgroundColourId, editorBack);
    label->setColour (juce::TextEditor::highlightColourId, editorBack.contrasting (0.15f));
    // The editor draws no outline of its own in either state. The label's outline is the only
    // frame, and it gets more contrast during editing.
    label->setColour (juce::TextEditor::outlineColourId, clear);
    label->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    return label;
}

juce::ImageEffectFilter* MyLookAndFeel::getSliderEffect (juce::Slider&) { return nullptr; }

int MyLookAndFeel::getSliderPopupPlacement (juce::Slider& slider)
{
    return juce::LookAndFeel_V2::getSliderPopupPlacement (slider);
}

//==============================================================================
bool MyLookAndFeel::areScrollbarButtonsVisible() { return false; }
// The size of 0 belongs with areScrollbarButtonsVisible() returning false. If buttons were ever
// switched on, this size and the empty drawScrollbarButton() would have to change with it.
int MyLookAndFeel::getScrollbarButtonSize (juce::ScrollBar&) { return 0; }
void MyLookAndFeel::drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) {}
juce::ImageEffectFilter* MyLookAndFeel::getScrollbarEffect() { return nullptr; }
int MyLookAndFeel::getDefaultScrollbarWidth() { return scrollbarWidth; }

int MyLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // Twice the bar's thickness keeps the drawn thumb longer than it is thick. An 18 pixel bar
    // gives at least 36, and after the inset of 4.5 per side in drawScrollbar() a pill of 9 by 27
    // remains.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

void MyLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                   bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                   bool isMouseOver, bool isMouseDown)
{
    if (thumbSize <= 0)
        return;

    // The inset applies to the thumb's ends as well as its sides, so the visible pill is shorter
    // than thumbSize by half the bar's thickness.
    const float i = 0.25f * (float) (isScrollbarVertical ? width : height);
    juce::Rectangle<float> thumb;
    if (isScrollbarVertical)
        thumb = { (float) x + i, (float) thumbStartPosition + i, (float) width - 2 * i, (float) thumbSize - 2 * i };
    else
        thumb = { (float) thumbStartPosition + i, (float) y + i, (float) thumbSize - 2 * i, (float) height - 2 * i };
    const float across = (float) (isScrollbarVertical ? width : height) - 2 * i;
    juce::Path path;
    path.addRoundedRectangle (thumb, across * 0.5f);

    const bool active = isMouseOver || isMouseDown;
    // The false keeps the lookup from going up through the parent components, so a parent's colour
    // setting does not reach the scroll bar.
    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId, false);
    // Doubling the alpha stops at fully opaque. A thumb colour that is opaque already looks the
    // same on hover, and the outline's contrast below is then the only sign.
    g.setColour (active ? thumbColour.withMultipliedAlpha (2.0f) : thumbColour);
    g.fillPath (path);

    const auto track = bar.findColour (juce::ScrollBar::trackColourId, false);
    g.setColour (active ? track.contrasting (0.2f) : track);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

//==============================================================================
bool MyLookAndFeel::isProgressBarOpaque (juce::ProgressBar&) { return false; }

void MyLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
                                     const juce::String& textToShow)
{
    DrawProgress (g, width, height, progress, textToShow);
}

void MyLookAndFeel::DrawProgress (juce::Graphics& g, int width, int height, double progress, const juce::String& textToShow)
{
    // Nothing to draw into; the stripes' period would also be 0.
    if (width <= 0 || height <= 0)
        return;
    // Zero and negative progress draw nothing at all, and the text is left out too.
    if (progress <= 0)
        return;

    const auto f = juce::Colour (MySettings.uiColorBack).contrasting (0.4f);
    // Below 1 the lozenge's length follows the progress: at a width of 102 and a progress of 0.25
    // it is 25 of the inner 100 pixels. From 1.0 upwards the value no longer matters and the
    // moving stripes take over.
    if (progress < 1.0)
    {
        const float inner = (float) width - 2;
        juce::LookAndFeel_V2::drawGlassLozenge (g, 1.0f, 1.0f, juce::jlimit (0.0f, inner, (float) progress * inner),
                                                (float) height - 2, f, 0.5f, 0.0f, true, true, true, true);
    }
    else
    {
        drawProgressStripes (g, width, height, f);
    }

    if (textToShow.isEmpty())
        return;
    g.setColour (juce::Colour (MySettings.uiColorText));
    // The larger scale goes with the bold font, so the text size jumps at the limit: a height of
    // 26 gives a regular 13, a height of 27 a bold 16.2.
    g.setFont (height >= boldProgressTextHeight ? Corvantix::CreateUIFontBold ((float) height * 0.6f)
                                                : Corvantix::CreateUIFont ((float) height * 0.5f));
    g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
}

void MyLookAndFeel::drawProgressStripes (juce::Graphics& g, int width, int height, juce::Colour f)
{
    const int stripe = 2 * height;
    // The offset comes from the clock, so no state is kept between paints and the stripes advance
    // only when the bar is repainted. It wraps after exactly one period, which makes the wrap
    // invisible: a height of 10 gives a period of 20 pixels, passed in 20 * 15 = 300 ms.
    const int position = (int) ((juce::Time::getMillisecondCounter() / stripeTickMs) % (juce::uint32) stripe);

    juce::Path stripes;
    // Each stripe is half a period wide and leans to the left by the bar's height, which makes 45
    // degrees. Its lower end therefore lies left of x, and the loop has to run past the right edge
    // or the lower right corner would stay empty.
    for (float x = (float) -position; x < (float) (width + stripe); x += (float) stripe)
        stripes.addQuadrilateral (x, 0.0f, x + (float) stripe * 0.5f, 0.0f, x, (float) height,
                                  x - (float) stripe * 0.5f, (float) height);

    // The image starts out transparent, so the area around the lozenge's rounded ends stays clear
    // when the image is used as a fill.
    juce::Image lozenge (juce::Image::ARGB, width, height, true);
    {
        // The inner block ends this graphics context before the image is used below.
        juce::Graphics lg (lozenge);
        juce::LookAndFeel_V2::drawGlassLozenge (lg, 1.0f, 1.0f, (float) width - 2, (float) height - 2, f, 0.5f, 0.0f,
                                                true, true, true, true);
    }
    // The tile is as large as the bar and starts at its origin, so the stripes act as a moving
    // window onto a lozenge that stands still.
    g.setTiledImageFill (lozenge, 0, 0, stripeOpacity);
    g.fillPath (stripes);
}

//==============================================================================
void MyLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const juce::Colour outline (MySettings.uiColorOutline);
    g.setColour (isMouseOver || isMouseDragging ? outline : outline.withAlpha (0.5f));
    const float lineWidth = (float) juce::jmin (w, h) * 0.1f;
    // Each line runs from the bottom edge to the right edge, and a larger i puts it closer to the
    // corner. For 20 by 20 and i = 0.6 it goes from (12, 21) to (21, 12) with a width of 2. The
    // extra pixel carries the ends past the component, where they are clipped.
    for (const float i : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine ((float) w * i, (float) h + 1.0f, (float) w + 1.0f, (float) h * i, lineWidth);
}

void MyLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar,
                                                     bool isMouseOver, bool isMouseDragging)
{
    // The bar is invisible until the mouse is over it or drags it.
    if (! isMouseOver && ! isMouseDragging)
        return;
    g.setColour (juce::Colour (MySettings.uiColorOutline));
    // A line one pixel thick runs along the middle of the bar and leaves 8 pixels free at both
    // ends, hence the 16 taken off its length.
    if (isVerticalBar)
        g.fillRect ((float) w * 0.5f - 0.5f, 8.0f, 1.0f, (float) h - 16.0f);
    else
        g.fillRect (8.0f, (float) h * 0.5f - 0.5f, (float) w - 16.0f, 1.0f);
}
