// MyLookAndFeel: text buttons, toggle buttons, tick boxes, drawable buttons and toolbars.
#include "shell/look/MyLookAndFeel.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/DrawingHelpers.h"
#include "shell/look/Fonts.h"
#include "shell/look/GlassDrawing.h"

namespace
{
// Radius of the outer corners; drawButtonBackground squares off a corner next to a connected
// neighbour.
constexpr float buttonCorner = 4.0f;
// The font grows with the button until the cap: 0.6 times 25 reaches 15, so buttons taller than 25
// pixels keep the same text size.
constexpr float textButtonFontScale = 0.6f;
constexpr float textButtonFontMax = 15.0f;
constexpr float toggleFontScale = 0.75f;
constexpr float toggleFontMax = 15.0f;
// Tick and sphere sizes derive from the font size, not straight from the height, so the font cap
// limits them too. A 20 pixel button gives font 15, tick 16.5 and box 11.55.
constexpr float tickSizeScale = 1.1f;
constexpr float tickBoxScale = 0.7f;
constexpr float tickPathUnits = 9.0f;   // the tick path is drawn in a 9 x 9 box
// Left edge shared by the sphere and the tick's 9 x 9 box, which keeps the two aligned in
// drawToggleButton.
constexpr float toggleBoxX = 4.0f;
constexpr float drawableCorner = 3.0f;
constexpr float toolbarCorner = 3.0f;
// Compared with a strict greater-than on either side, so a 30 x 30 button still counts as small,
// while 31 x 20 is large.
constexpr int toolbarLargeButton = 30;
constexpr float toolbarLabelFontScale = 0.85f;
constexpr float toolbarLabelFontMax = 14.0f;
constexpr int pauseCommandId = 352;     // Machine/Pause

/** The plain black tick of the toggle buttons and tick boxes, in its 9 x 9 box. */
juce::Path tickPath()
{
    // An open line, meant to be stroked. It covers x 1.5 to 6 and y 0 to 6, so the right and
    // bottom thirds of the box stay free. Callers must scale by the full 9 units, not by the
    // bounds of the path.
    juce::Path tick;
    tick.startNewSubPath (1.5f, 3.0f);
    tick.lineTo (3.0f, 6.0f);
    tick.lineTo (6.0f, 0.0f);
    return tick;
}

// Disabled is tested first, so a disabled button stays at 0.3 even under the mouse.
float outlineThickness (bool enabled, bool active)
{
    if (! enabled)
        return 0.3f;
    return active ? 1.1f : 0.5f;
}

/** The font size of a toggle button of height h. */
float toggleFontSize (int h) { return juce::jmin ((float) h * toggleFontScale, toggleFontMax); }

/** Fills the toolbar button's highlight rectangle in c at fillAlpha and, for a
    large button, outlines it 2 pixels wide in c. */
void toolbarHighlight (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float fillAlpha, bool large)
{
    // withAlpha replaces the alpha of c, so a translucent setting does not weaken the fill
    // further; the outline below keeps the alpha that c came with.
    g.setColour (c.withAlpha (fillAlpha));
    g.fillRoundedRectangle (r, toolbarCorner);
    if (large)
    {
        g.setColour (c);
        g.drawRoundedRectangle (r, toolbarCorner, 2.0f);
    }
}

void toolbarOutline (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    g.setColour (c);
    g.drawRoundedRectangle (r, toolbarCorner, 2.0f);
}
}

void MyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool isMouseOverButton, bool isButtonDown)
{
    // Keyboard focus, which may also sit in a child component, shows as stronger saturation, and
    // disabling shows as lower alpha. Both go into base, so the gradient and the two strokes below
    // follow them.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    // Pressed is tested before hovered: a pressed button under the mouse shifts by 0.2, not by
    // 0.3.
    if (isButtonDown)
        base = base.contrasting (0.2f);
    else if (isMouseOverButton)
        base = base.contrasting (0.1f);

    // One pixel less than the button, because the path starts at 0.5 and its 1 pixel stroke
    // reaches half a pixel to either side. At a width of 100 the path runs from 0.5 to 99.5 and
    // the stroke exactly from 0 to 100.
    const float w = (float) button.getWidth() - 1.0f;
    const float h = (float) button.getHeight() - 1.0f;
    // Besides having nothing to draw, a height of 0 would be a divisor in the highlight transform.
    if (w <= 0 || h <= 0)
        return;

    // A corner is rounded only if neither of its two sides touches a neighbour, so a row of
    // connected buttons reads as one shape. The flags go in the order top left, top right, bottom
    // left, bottom right.
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    juce::Path outline;
    outline.addRoundedRectangle (0.5f, 0.5f, w, h, buttonCorner, buttonCorner,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setGradientFill (juce::ColourGradient (base.brighter (0.2f), 0, 0, base.darker (0.25f), 0, h, false));
    g.fillPath (outline);

    // Squaring the brightness makes the white edge fade quickly on dark colours: 0.5 leaves a
    // factor of 0.4 x 0.25 = 0.1, before the alpha of base is applied.
    const float brightness = base.getBrightness();
    g.setColour (juce::Colours::white.withAlpha (0.4f * base.getFloatAlpha() * brightness * brightness));
    // Moves the outline down a pixel, then shrinks it vertically so that it lies inside the dark
    // one. With h = 20 the top goes from 0.5 to 1.38 and the bottom from 20.5 to 19.78.
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));

    // Stroked after the highlight, so the dark edge covers it along the sides, where both run on
    // the same line.
    g.setColour (juce::Colours::black.withAlpha (0.4f * base.getFloatAlpha()));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

// Depends on the height alone. Drawing and getTextButtonWidthToFitText both call it, so the
// measured width matches the painted text.
juce::Font MyLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return Corvantix::CreateUIFont (juce::jmin ((float) buttonHeight * textButtonFontScale, textButtonFontMax));
}

void MyLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // The margin above and below is 0.3 of the height up to 4 pixels: a 10 pixel button gets 3,
    // and from 12 pixels on it is 4.
    const int yIndent = juce::jmin (4, juce::roundToInt ((float) button.getHeight() * 0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // A connected side is square and needs less room. For an 80 x 24 button cornerSize is 12,
    // giving 2 + 6 = 8 on a free side and 2 + 3 = 5 on a connected one, before the font-based cap.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

int MyLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    // The added height pays for both indents of drawButtonText: each is at most 2 plus a quarter
    // of the height, so together they fit from a height of 8 up.
    return buttonHeight + getTextButtonFont (button, buttonHeight).getStringWidth (button.getButtonText());
}

void MyLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                                      bool isButtonDown)
{
    const int h = button.getHeight();
    const bool enabled = button.isEnabled();
    const float fontSize = toggleFontSize (h);
    const float tickSize = fontSize * tickSizeScale;
    const float box = tickSize * tickBoxScale;

    const auto base = button.findColour (juce::TextButton::buttonColourId);
    const float t = outlineThickness (enabled, isMouseOverButton || isButtonDown);
    // The sphere is skipped when its outline would be as thick as itself. A button 1 pixel high
    // has a box of about 0.58, below the active thickness of 1.1.
    if (box > t)
        Corvantix::DrawGlassSphere (g, toggleBoxX, ((float) h - box) * 0.5f, box, base, t, enabled ? 1.0f : 0.5f);

    if (button.getToggleState())
    {
        // The tick's box is larger than the sphere and centred on its own, so the tick rises above
        // the sphere. The transform acts on the points before stroking, so the line stays 1.8 wide
        // at any scale.
        const auto scale = tickSize / tickPathUnits;
        g.setColour (enabled ? juce::Colours::black : juce::Colour (0xff808080u));
        g.strokePath (tickPath(), juce::PathStrokeType (1.8f),
                      juce::AffineTransform::scale (scale).translated (toggleBoxX, ((float) h - tickSize) * 0.5f));
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.setFont (Corvantix::CreateUIFont (fontSize));
    // Text starts 5 pixels after the truncated tick size, at 21 for a 20 pixel button.
    // changeToggleButtonWidthToFitText must allow for this offset and the 2 pixels kept free on
    // the right.
    const int textX = (int) tickSize + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, h,
                      juce::Justification::centredLeft, 10);
}

// Uses the current height for the font, so set the height before calling. At 20 pixels it adds 17
// + 9 = 26 to the text width; drawing uses up 21 + 2, which leaves 3 to spare.
void MyLookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const float fontSize = toggleFontSize (button.getHeight());
    const float tickSize = fontSize * tickSizeScale;
    const auto font = Corvantix::CreateUIFont (fontSize);
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::roundToInt (tickSize) + 9, button.getHeight());
}

void MyLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    // The sphere is sized from the width alone and then centred in h, whereas the tick below is
    // stretched to both w and h.
    const float box = w * tickBoxScale;
    auto colour = component.findColour (juce::TextButton::buttonColourId)
                      .withMultipliedAlpha (isEnabled ? 1.0f : 0.5f)
                      .withMultipliedSaturation (1.3f);
    if (isButtonDown)
        colour = colour.contrasting (0.2f);
    else if (isMouseOverButton)
        colour = colour.contrasting (0.1f);

    juce::LookAndFeel_V2::drawGlassSphere (g, x, y + (h - box) * 0.5f, box, colour,
                                           outlineThickness (isEnabled, isMouseOverButton || isButtonDown));

    if (ticked)
    {
        g.setColour (component.findColour (isEnabled ? juce::ToggleButton::tickColourId
                                                     : juce::ToggleButton::tickDisabledColourId));
        g.strokePath (tickPath(), juce::PathStrokeType (2.5f),
                      juce::AffineTransform::scale (w / tickPathUnits, h / tickPathUnits).translated (x, y));
    }
}

void MyLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isMouseOverButton,
                                        bool isButtonDown)
{
    const juce::Colour text (MySettings.uiColorText);
    // Inset by 1 pixel so that the 2 pixel outline, centred on this edge, stays within the button.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) button.getWidth() - 2.0f, (float) button.getHeight() - 2.0f);
    if (isButtonDown)
    {
        g.setColour (text.withAlpha (0.25f));
        g.fillRoundedRectangle (r, drawableCorner);
    }
    // Pressed gets the fill and the outline, hovered only the outline, and an idle button nothing.
    // No label is drawn here.
    if (isButtonDown || isMouseOverButton)
    {
        g.setColour (text);
        g.drawRoundedRectangle (r, drawableCorner, 2.0f);
    }
}

void MyLookAndFeel::paintToolbarBackground (juce::Graphics& g, int width, int height, juce::Toolbar& toolbar)
{
    Corvantix::DrawRoundedRectFilled (g, { 0, 0, width, height }, juce::Colour (MySettings.uiColorOutline),
                                      toolbar.findColour (juce::Toolbar::backgroundColourId),
                                      MySettings.uiOutlineRadius, MySettings.uiOutlineThick);
}

juce::Button* MyLookAndFeel::createToolbarMissingItemsButton (juce::Toolbar& toolbar)
{
    return juce::LookAndFeel_V2::createToolbarMissingItemsButton (toolbar);
}

// Paints up to three layers in order: toggled, mouse, pause alert. The fills are translucent, so
// they add up, and the alert comes last to stay on top.
void MyLookAndFeel::paintToolbarButtonBackground (juce::Graphics& g, int width, int height, bool isMouseOver,
                                                  bool isMouseDown, juce::ToolbarItemComponent& item)
{
    const bool large = width > toolbarLargeButton || height > toolbarLargeButton;
    const float inset = large ? 4.0f : 1.5f;
    const juce::Rectangle<float> r (inset, inset, (float) width - 2 * inset, (float) height - 2 * inset);

    if (item.getToggleState())
        toolbarHighlight (g, r, juce::Colour (MySettings.uiToolbarColorBtnActive), 0.25f, large);

    const juce::Colour c (MySettings.uiToolbarColorBtn);
    // Pressed takes precedence over hovered. A large hovered button gets just an outline; a small
    // one gets just a fill, at a stronger 0.35.
    if (isMouseDown)
        toolbarHighlight (g, r, c, 0.25f, large);
    else if (isMouseOver && large)
        toolbarOutline (g, r, c);
    else if (isMouseOver)
        toolbarHighlight (g, r, c, 0.35f, false);

    // The pause button warns whenever the controller's pause override is off.
    if (item.getItemId() == pauseCommandId && ! MyGlobals.machineState.IsOverridePauseEnabled())
        toolbarHighlight (g, r, juce::Colour (MySettings.uiToolbarColorBtnAlert), 0.25f, large);
}

void MyLookAndFeel::paintToolbarButtonLabel (juce::Graphics& g, int x, int y, int width, int height,
                                             const juce::String& text, juce::ToolbarItemComponent& item)
{
    const juce::Colour c (MySettings.uiColorText);
    g.setColour (item.isEnabled() ? c : c.withAlpha (0.25f));
    // A label 30 pixels high gets the capped size 14 and so room for 30 / 14 = 2 lines.
    const float f = juce::jmin ((float) height * toolbarLabelFontScale, toolbarLabelFontMax);
    g.setFont (Corvantix::CreateUIFont (f));
    // A label less than two pixels high has a font under one pixel: count it as one.
    const int lines = juce::jmax (1, height / juce::jmax (1, (int) f));
    g.drawFittedText (text, x, y, width, height, juce::Justification::centred, lines);
}
