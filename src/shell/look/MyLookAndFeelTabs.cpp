// MyLookAndFeel: tabbed button bars. Only the front tab has a shape: small rounded
// top corners whose sides flare outwards into a strip along the bar's edge next to
// the page, so that the front tab, the strip and the page frame (DrawTabPageFrame)
// read as one outline. The other tabs show their text only.
#include "shell/look/MyLookAndFeel.h"

#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr int tabBaseWidth = 70;
constexpr int tabTextMargin = 6;           // kept free between the text and the page side
constexpr float topCornerRatio = 2.5f / 6.0f;

/** The measures of the tab shapes, from the settings. */
struct TabMeasures
{
    float t;    // outline thickness
    float h;    // half of it
    float r;    // the small corner radius: the flares and the strip's corners
    float q;    // the radius of the top corners
    float g;    // the depth of the strip when r is 0

    // The settings are read again on each call and nothing is cached, so changed values show at
    // the next paint.
    static TabMeasures FromSettings()
    {
        const float t = MySettings.uiOutlineThick;
        const float r = MySettings.uiOutlineRadiusSmall;
        // The values are assigned by position and must follow the order of the fields. An outline
        // of 1, a small radius of 6 and a uiGap2 of 4 give t = 1, h = 0.5, r = 6, q = 2.5 and g =
        // 5.
        return { t, t / 2, r, r * topCornerRatio, (float) MySettings.uiGap2 + t };
    }
};

bool isSideways (juce::TabbedButtonBar::Orientation o)
{
    return o == juce::TabbedButtonBar::TabsAtLeft || o == juce::TabbedButtonBar::TabsAtRight;
}

void arc (juce::Path& p, float cx, float cy, float radius, float from, float to)
{
    // Angles run clockwise from the top: 0 is up, 0.5 pi right, pi down and 1.5 pi left. The false
    // continues the current sub-path, so a straight line joins the previous point to the arc's
    // start. The tab's sides and top come about this way, without any lineTo().
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, false);
}

void fillAndOutline (juce::Graphics& g, juce::TabbedButtonBar& bar, const juce::Path& p, float thickness)
{
    // The tab outline colour serves as the fill here, and the front outline colour as the line.
    // Filling closes an open path by itself but stroking does not, so the side towards the page
    // gets no line.
    g.setColour (bar.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    g.fillPath (p);
    g.setColour (bar.findColour (juce::TabbedButtonBar::frontOutlineColourId));
    g.strokePath (p, juce::PathStrokeType (thickness));
}
}

int MyLookAndFeel::getTabButtonSpaceAroundImage() { return 0; }

// The overlap leaves room for one flare of radius r from each of two neighbours. A radius of 6
// gives 12.
int MyLookAndFeel::getTabButtonOverlap (int) { return (int) (2 * MySettings.uiOutlineRadiusSmall); }

int MyLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int tabDepth)
{
    // The width does not depend on the button's text. Because neighbours overlap by the part added
    // here, each further tab moves on by tabBaseWidth: with an overlap of 12 the tabs are 82 wide
    // and 70 apart.
    return getTabButtonOverlap (tabDepth) + tabBaseWidth;
}

juce::Rectangle<int> MyLookAndFeel::getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                                       juce::Rectangle<int>& textArea,
                                                                       juce::Component& extraComp)
{
    return juce::LookAndFeel_V2::getTabButtonExtraComponentBounds (button, textArea, extraComp);
}

juce::Button* MyLookAndFeel::createTabBarExtrasButton() { return juce::LookAndFeel_V2::createTabBarExtrasButton(); }

void MyLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) {}

juce::Font MyLookAndFeel::getTabButtonFont (juce::TabBarButton&, float height)
{
    return Corvantix::CreateUIFont (height * 0.5f);
}

void MyLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    // Tabs at the left or right are left entirely to LookAndFeel_V3. The shapes below know only
    // the top and bottom orientations.
    if (isSideways (button.getTabbedButtonBar().getOrientation()))
    {
        juce::LookAndFeel_V3::drawTabButton (button, g, isMouseOver, isMouseDown);
        return;
    }
    if (button.getToggleState())
    {
        juce::Path shape;
        createTabButtonShape (button, shape, isMouseOver, isMouseDown);
        fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    }
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void MyLookAndFeel::createTabButtonShape (juce::TabBarButton& button, juce::Path& path, bool, bool)
{
    // drawTabButton() asks for a shape only for the front tab, so this rectangle is for other
    // callers of the look method.
    if (! button.getToggleState())
    {
        path.addRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight());
        return;
    }
    switch (button.getTabbedButtonBar().getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtTop:    addFrontTabShapeTop (path, button); break;
        case juce::TabbedButtonBar::TabsAtBottom: addFrontTabShapeBottom (path, button); break;
        case juce::TabbedButtonBar::TabsAtLeft:
        case juce::TabbedButtonBar::TabsAtRight:
        default: break;
    }
}

void MyLookAndFeel::addFrontTabShapeTop (juce::Path& p, juce::TabBarButton& button) const
{
    const auto m = TabMeasures::FromSettings();
    const float w = (float) button.getWidth(), hh = (float) button.getHeight();
    // Without a radius the sides end at hh + h - g, the level at which addFrontTabStrip() draws
    // its line. With a height of 30, h = 0.5 and g = 5 both are at 25.5, provided the bar is as
    // high as the button.
    if (m.r <= 0)
    {
        p.startNewSubPath (m.h, hh + m.h - m.g);
        p.lineTo (m.h, m.h);
        p.lineTo (w - m.h, m.h);
        p.lineTo (w - m.h, hh + m.h - m.g);
        return;
    }
    if (button.getIndex() == 0)
    {
        // The first tab's left side runs straight down to the bar's edge.
        p.startNewSubPath (m.h, hh + m.h);
        arc (p, m.h + m.r, m.h + m.r, m.r, 1.5f * pi, 2 * pi);
    }
    else
    {
        // The path starts on the strip's level, curves up through the flare into the side at x = h
        // + r and rounds the top with q; the right half mirrors it. For w = 82, hh = 30, r = 6 and
        // h = 0.5 it starts at (0.5, 24.5), has its sides at 6.5 and 76.5 and ends at (82.5,
        // 24.5). The strip's line is at y0 - r = 30.5 - 6 = 24.5 too, so a change to either must
        // be made in both.
        p.startNewSubPath (m.h, hh + m.h - m.r);
        arc (p, m.h, hh + m.h - 2 * m.r, m.r, pi, 0.5f * pi);
        arc (p, m.h + m.r + m.q, m.h + m.q, m.q, 1.5f * pi, 2 * pi);
    }
    arc (p, w + m.h - m.r - m.q, m.h + m.q, m.q, 0, 0.5f * pi);
    arc (p, w + m.h, hh + m.h - 2 * m.r, m.r, 1.5f * pi, pi);
}

void MyLookAndFeel::addFrontTabShapeBottom (juce::Path& p, juce::TabBarButton& button) const
{
    // This is addFrontTabShapeTop() with y replaced by hh - y, so the page side is at y = 0 and
    // the strip's level at r - h. Changes to one of the two shapes belong in the other as well.
    const auto m = TabMeasures::FromSettings();
    const float w = (float) button.getWidth(), hh = (float) button.getHeight();
    if (m.r <= 0)
    {
        p.startNewSubPath (m.h, m.g - m.h);
        p.lineTo (m.h, hh - m.h);
        p.lineTo (w - m.h, hh - m.h);
        p.lineTo (w - m.h, m.g - m.h);
        return;
    }
    if (button.getIndex() == 0)
    {
        p.startNewSubPath (m.h, -m.h);
        arc (p, m.h + m.r, hh - m.r - m.h, m.r, 1.5f * pi, pi);
    }
    else
    {
        p.startNewSubPath (m.h, m.r - m.h);
        arc (p, m.h, 2 * m.r - m.h, m.r, 0, 0.5f * pi);
        arc (p, m.h + m.r + m.q, hh - m.q - m.h, m.q, 1.5f * pi, pi);
    }
    arc (p, w + m.h - m.r - m.q, hh - m.h - m.q, m.q, pi, 0.5f * pi);
    arc (p, w + m.h, 2 * m.r - m.h, m.r, 1.5f * pi, 2 * pi);
}

void MyLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    fillAndOutline (g, button.getTabbedButtonBar(), path, MySettings.uiOutlineThick);
}

void MyLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const juce::Colour text (MySettings.uiColorText);
    g.setColour (button.getToggleState() || isMouseOver || isMouseDown ? text : text.withAlpha (0.8f));

    auto area = button.getTextArea();
    // The font is set from the full text height, before the margin is cut off below. An area 28
    // high gives a font height of 14, and the text is then centred in the remaining 22 pixels.
    g.setFont (getTabButtonFont (button, (float) area.getHeight()));
    switch (button.getTabbedButtonBar().getOrientation())
    {
        // The margin comes off the side facing the page, which moves the centred text away from
        // the strip.
        case juce::TabbedButtonBar::TabsAtTop:    area.removeFromBottom (juce::jmin (tabTextMargin, area.getHeight())); break;
        case juce::TabbedButtonBar::TabsAtBottom: area.removeFromTop (juce::jmin (tabTextMargin, area.getHeight())); break;
        case juce::TabbedButtonBar::TabsAtLeft:
        case juce::TabbedButtonBar::TabsAtRight:
        default: break;
    }
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}

void MyLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h)
{
    const auto orientation = bar.getOrientation();
    if (isSideways (orientation))
    {
        juce::LookAndFeel_V3::drawTabAreaBehindFrontButton (bar, g, w, h);
        return;
    }
    // Without a current tab there is no strip. The test also ensures that addFrontTabStrip() has a
    // button to ask the bounds for.
    if (bar.getTabButton (bar.getCurrentTabIndex()) == nullptr)
        return;

    // The strip starts half a line beyond the bar's page-side edge, the same offset h that the tab
    // shapes use.
    const float halfThickness = MySettings.uiOutlineThick / 2;
    juce::Path strip;
    if (orientation == juce::TabbedButtonBar::TabsAtTop)
        addFrontTabStrip (strip, bar, w, (float) h + halfThickness, -1.0f);
    else
        addFrontTabStrip (strip, bar, w, -halfThickness, 1.0f);
    fillAndOutline (g, bar, strip, MySettings.uiOutlineThick);
}

void MyLookAndFeel::addFrontTabStrip (juce::Path& p, juce::TabbedButtonBar& bar, int w, float y0, float towardsPage) const
{
    // Tabs at the top run the strip up from y0 (towardsPage -1); tabs at the
    // bottom, the same path mirrored, run it down (towardsPage +1).
    const auto m = TabMeasures::FromSettings();
    const int index = bar.getCurrentTabIndex();
    // getTargetBounds() gives the place a tab is moving to while the bar animates it, so the
    // strip's gap is at the final position from the start.
    const auto f = bar.getTargetBounds (bar.getTabButton (index)).toFloat();
    const bool hasFront = f.getWidth() >= 0 && f.getHeight() >= 0;
    const float right = (float) w - m.h;
    const bool top = towardsPage < 0;

    p.startNewSubPath (m.h, y0);
    if (m.r <= 0)
    {
        const float y1 = y0 + towardsPage * m.g;
        p.lineTo (m.h, y1);
        // The first tab begins at the bar's left end, so no line is needed before it. For the
        // others the line runs one thickness into the tab, to meet the tab's side.
        if (index >= 1 && hasFront)
            p.lineTo (f.getX() + m.t, y1);
        if (hasFront)
            p.startNewSubPath (f.getRight() - m.t, y1);
        p.lineTo (right, y1);
        p.lineTo (right, y0);
        return;
    }
    const float y1 = y0 + towardsPage * m.r;
    if (index < 1)
    {
        p.lineTo (m.h, y1);
    }
    else
    {
        // The left corner goes from the edge at y0 to the strip's level at y1. The sweep runs
        // clockwise for tabs at the top and anticlockwise for tabs at the bottom.
        arc (p, m.h + m.r, y0, m.r, 1.5f * pi, top ? 2 * pi : pi);
        if (hasFront)
            p.lineTo (m.h + f.getX(), y1);
    }
    // A new sub-path leaves a gap in the line under the front tab, and through it the tab opens
    // onto the page. Without front bounds the line goes on unbroken to the right corner.
    if (hasFront)
        p.startNewSubPath (f.getRight(), y1);
    p.lineTo (right - m.r, y1);
    arc (p, right - m.r, y0, m.r, top ? 0.0f : pi, 0.5f * pi);
}
