/*
 * Keeps one colour in two forms, as ARGB and as hue, saturation and value, and lets the user edit
 * it by square, strip, sliders or clipboard. The square, the strip and the HSLuv sliders set the
 * model values and derive the colour; the RGB sliders, pasted text and SetCurrentColour set the
 * colour and derive the model. Each change ends in Update, which moves sliders and markers to the
 * new state and, if asked, broadcasts a change message. The updating flag stops the sliders from
 * answering their own adjustment.
 */
#include "widgets/MyColorSelector.h"
#include "shell/ClipboardText.h"

#include "core/AppServices.h"
#include "expression/colour/ColourHelpers.h"
#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
constexpr int hueStripMaxWidth = 50;
constexpr float hueStripProportion = 0.15f;
constexpr float sliderSpaceProportion = 0.3f;
constexpr int sliderRowHeight = 22;
constexpr float sliderXProportion = 0.22f, sliderWidthProportion = 0.75f;
constexpr float labelFontHeight = 11.0f;
constexpr int hueStops = 360;
constexpr float markerAlpha = 0.75f;

double clampPercent (double v) { return juce::jlimit (0.0, 100.0, v); }
}

//==============================================================================
MyColorSelector::ColorSpace::Marker::Marker()
{
    // Clicks pass through the marker to the square beneath, so a drag may start on it.
    setInterceptsMouseClicks (false, false);
}

void MyColorSelector::ColorSpace::Marker::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour::greyLevel (0.1f));
    g.drawEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f, 1.0f);
    g.setColour (juce::Colour::greyLevel (0.9f));
    g.drawEllipse (2.0f, 2.0f, w - 4.0f, h - 4.0f, 1.0f);
}

MyColorSelector::ColorSpace::ColorSpace (MyColorSelector& o) : owner (o)
{
    addAndMakeVisible (marker);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

MyColorSelector::ColorSpace::~ColorSpace() = default;

void MyColorSelector::ColorSpace::paint (juce::Graphics& g)
{
    // Rendered at half size and kept until the hue or the size changes: a square of 200 by 150
    // takes 7,500 conversions instead of 30,000.
    if (! picture.isValid())
    {
        const int pw = juce::jmax (1, getWidth() / 2), ph = juce::jmax (1, getHeight() / 2);
        picture = juce::Image (juce::Image::RGB, pw, ph, false);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                picture.setPixelAt (x, y, owner.ColourOf (owner.hue, (double) x / pw * 100.0,
                                                          (1.0 - (double) y / ph) * 100.0));
    }
    g.setOpacity (1.0f);
    // The inset of half a marker leaves room for the marker to be centred on the picture's edge.
    g.drawImage (picture, getLocalBounds().reduced (markerHalfSize).toFloat());
}

void MyColorSelector::ColorSpace::resized()
{
    picture = {};
    PlaceMarker();
}

void MyColorSelector::ColorSpace::HueChanged()
{
    // Saturation and value only move the marker, so the picture stays valid while the hue is the
    // same. The starting pictureHue of -1 lies outside the hue range, so the first call gets
    // through.
    if (pictureHue == owner.hue)
        return;
    pictureHue = owner.hue;
    picture = {};
    repaint();
}

void MyColorSelector::ColorSpace::PlaceMarker()
{
    // Reverses mouseDrag: in a width of 214, saturation 50 puts the left edge at 100 and the
    // centre at 107, and a press at 107 gives (107 - 7) / 200 * 100 = 50.
    const int size = 2 * markerHalfSize;
    marker.setBounds ((int) std::lround ((getWidth() - size) * owner.saturation / 100.0),
                      (int) std::lround ((getHeight() - size) * (1.0 - owner.value / 100.0)), size, size);
}

void MyColorSelector::ColorSpace::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void MyColorSelector::ColorSpace::mouseDrag (const juce::MouseEvent& e)
{
    // A drag beyond the edge gives values outside 0 to 100, which SetSaturationAndValue limits.
    const double span = 2 * markerHalfSize;
    const double s = (e.position.x - markerHalfSize) / (getWidth() - span) * 100.0;
    const double v = (1.0 - (e.position.y - markerHalfSize) / (getHeight() - span)) * 100.0;
    owner.SetSaturationAndValue (s, v);
}

//==============================================================================
MyColorSelector::HueSelector::Marker::Marker()
{
    setInterceptsMouseClicks (false, false);
}

void MyColorSelector::HueSelector::Marker::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Path arrows;
    arrows.addTriangle (1.0f, 1.0f, 0.3f * w, 0.5f * h, 1.0f, h - 1.0f);
    arrows.addTriangle (w - 1.0f, 1.0f, 0.7f * w, 0.5f * h, w - 1.0f, h - 1.0f);
    g.setColour (juce::Colours::white.withAlpha (markerAlpha));
    g.fillPath (arrows);
    g.setColour (juce::Colours::black.withAlpha (markerAlpha));
    g.strokePath (arrows, juce::PathStrokeType (1.2f));
}

MyColorSelector::HueSelector::HueSelector (MyColorSelector& o) : owner (o)
{
    addAndMakeVisible (marker);
}

MyColorSelector::HueSelector::~HueSelector() = default;

void MyColorSelector::HueSelector::paint (juce::Graphics& g)
{
    const float top = (float) markerHalfSize;
    juce::ColourGradient gradient (juce::Colours::red, 0.0f, top, juce::Colours::red, 0.0f, (float) getHeight(), false);
    // Removes the two reds that the constructor required; the loop below adds stops from hue 0 at
    // the start to hue 360 at the end.
    gradient.clearColours();
    // At full lightness HSLuv is white for every hue, so the strip uses 50 there.
    const double fullValue = owner.hsluv ? 50.0 : 100.0;
    for (int k = 0; k <= hueStops; ++k)
        gradient.addColour ((double) k / hueStops, owner.ColourOf (k, 100.0, fullValue));
    g.setGradientFill (gradient);
    g.fillRect (getLocalBounds().reduced (markerHalfSize));
}

void MyColorSelector::HueSelector::resized()
{
    PlaceMarker();
}

void MyColorSelector::HueSelector::PlaceMarker()
{
    const int size = 2 * markerHalfSize;
    // In a strip 194 high, hue 120 gives a top of 180 * 120 / 360 = 60, so the centre is at 67,
    // where mouseDrag reads 120 again.
    marker.setBounds (0, (int) std::lround ((getHeight() - size) * owner.hue / 360.0), getWidth(), size);
}

void MyColorSelector::HueSelector::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void MyColorSelector::HueSelector::mouseDrag (const juce::MouseEvent& e)
{
    owner.SetHue ((e.position.y - markerHalfSize) / (getHeight() - 2.0 * markerHalfSize) * 360.0);
}

//==============================================================================
MyColorSelector::ColorSlider::ColorSlider (const juce::String& name, int k) : juce::Slider (name), kind (k) {}

MyColorSelector::ColorSlider::~ColorSlider() = default;

juce::String MyColorSelector::ColorSlider::getTextFromValue (double v)
{
    // A negative kind writes at least two digits, so 10 becomes 0x0A; a positive kind is the
    // number of decimals, so 0.5 with kind 2 is 0.50.
    if (kind < 0)
        return "0x" + juce::String::toHexString ((int) v).toUpperCase().paddedLeft ('0', 2);
    return juce::String (v, kind);
}

double MyColorSelector::ColorSlider::getValueFromText (const juce::String& text)
{
    if (kind < 0)
        return (double) text.fromFirstOccurrenceOf ("0x", false, true).getHexValue32();
    return text.getDoubleValue();
}

//==============================================================================
MyColorSelector::MyColorSelector (bool useHsluv, bool useAlpha) : hsluv (useHsluv), alpha (useAlpha)
{
    modelFromColour();
    colorSpace = std::make_unique<ColorSpace> (*this);
    hueSelector = std::make_unique<HueSelector> (*this);
    addAndMakeVisible (*colorSpace);
    addAndMakeVisible (*hueSelector);

    struct SliderSpec { const char* name; double maximum, step; int kind; };
    const SliderSpec hsl[] = { { "Hue", 360, 0.1, 1 }, { "Saturation", 100, 0.1, 1 }, { "Lightness", 100, 0.1, 1 } };
    const SliderSpec rgb[] = { { "Red", 255, 1, 0 }, { "Green", 255, 1, 0 }, { "Blue", 255, 1, 0 } };
    // The alpha slider is created in both modes and merely hidden without alpha, because
    // SlidersChanged and Update use all four. Testing i == 3 first also keeps the index within the
    // three-entry tables.
    for (int i = 0; i < 4; ++i)
    {
        const SliderSpec spec = i == 3 ? SliderSpec { "Alpha", 1, 0.01, 2 } : (hsluv ? hsl[i] : rgb[i]);
        auto slider = std::make_unique<ColorSlider> (Corvantix::Translate (spec.name), spec.kind);
        slider->setRange (0, spec.maximum, spec.step);
        slider->onValueChange = [this] { SlidersChanged(); };
        if (i < 3 || alpha)
            addAndMakeVisible (*slider);
        else
            addChildComponent (*slider);
        sliders[(size_t) i] = std::move (slider);
    }
    // Update touches the square, the strip and all four sliders, so it must wait until they exist.
    Update (juce::dontSendNotification);
    // Ctrl+C and Ctrl+V reach the key listener only through the focus.
    setWantsKeyboardFocus (true);
    addKeyListener (this);
}

MyColorSelector::~MyColorSelector()
{
    removeKeyListener (this);
}

juce::Colour MyColorSelector::ColourOf (double h, double s, double v) const
{
    return juce::Colour (hsluv ? Corvantix::ColourFromHsluv (h, s, v) : Corvantix::ColourFromHsv (h, s, v));
}

juce::Colour MyColorSelector::GetCurrentColour() const
{
    return alpha ? colour : colour.withAlpha ((juce::uint8) 0xff);
}

// Eight-bit colours lose precision and a grey carries no hue, so this runs only where the colour
// itself is the source.
void MyColorSelector::modelFromColour()
{
    if (hsluv)
        Corvantix::ColourToHsluv (colour.getARGB(), hue, saturation, value);
    else
        Corvantix::ColourToHsb (colour.getARGB(), hue, saturation, value);
}

void MyColorSelector::takeColour (juce::Colour c)
{
    colour = alpha ? c : c.withAlpha ((juce::uint8) 0xff);
    modelFromColour();
}

void MyColorSelector::SetCurrentColour (juce::Colour c, juce::NotificationType notification)
{
    if (c == colour)
        return;
    takeColour (c);
    Update (notification);
}

void MyColorSelector::SetHue (double h)
{
    // Limiting before comparing means that a drag past either end sends no repeated messages.
    h = juce::jlimit (0.0, 360.0, h);
    if (h == hue)
        return;
    hue = h;
    colour = ColourOf (hue, saturation, value).withAlpha (colour.getAlpha());
    Update (juce::sendNotification);
}

void MyColorSelector::SetSaturationAndValue (double s, double v)
{
    s = clampPercent (s);
    v = clampPercent (v);
    if (s == saturation && v == value)
        return;
    // The model is kept as given and not read back from the colour: at saturation 0 the colour is
    // grey, but the hue stays and returns when saturation rises. ColourOf is opaque, so the old
    // alpha is put back.
    saturation = s;
    value = v;
    colour = ColourOf (hue, saturation, value).withAlpha (colour.getAlpha());
    Update (juce::sendNotification);
}

void MyColorSelector::SlidersChanged()
{
    if (updating)
        return;
    const float a = (float) sliders[3]->getValue();
    if (hsluv)
    {
        hue = sliders[0]->getValue();
        saturation = sliders[1]->getValue();
        value = sliders[2]->getValue();
        colour = ColourOf (hue, saturation, value).withAlpha (a);
    }
    else
    {
        // The cast drops the fraction, so an alpha of 0.5 becomes 127.
        colour = juce::Colour ((juce::uint8) sliders[0]->getValue(), (juce::uint8) sliders[1]->getValue(),
                               (juce::uint8) sliders[2]->getValue(), (juce::uint8) (a * 255.0f));
        modelFromColour();
    }
    if (! alpha)
        colour = colour.withAlpha ((juce::uint8) 0xff);
    Update (juce::sendNotification);
}

void MyColorSelector::Update (juce::NotificationType notification)
{
    {
        // The sliders' own callbacks would feed their rounded values back.
        const juce::ScopedValueSetter<bool> quiet (updating, true);
        // Synchronous, so that the slider callbacks run inside this block; asynchronous ones would
        // come after the flag is reset and get past the check in SlidersChanged.
        const auto sliderNotification = notification == juce::dontSendNotification ? juce::dontSendNotification
                                                                                    : juce::sendNotificationSync;
        if (hsluv)
        {
            sliders[0]->setValue (hue, sliderNotification);
            sliders[1]->setValue (saturation, sliderNotification);
            sliders[2]->setValue (value, sliderNotification);
        }
        else
        {
            sliders[0]->setValue (colour.getRed(), sliderNotification);
            sliders[1]->setValue (colour.getGreen(), sliderNotification);
            sliders[2]->setValue (colour.getBlue(), sliderNotification);
        }
        sliders[3]->setValue (colour.getFloatAlpha(), sliderNotification);
    }
    colorSpace->HueChanged();
    colorSpace->PlaceMarker();
    hueSelector->PlaceMarker();
    if (notification == juce::dontSendNotification)
        return;
    // Asynchronous: several changes made before the message loop runs reach the listeners as one
    // message. The synchronous kind is delivered at once below.
    sendChangeMessage();
    if (notification == juce::sendNotificationSync)
        dispatchPendingMessages();
}

void MyColorSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (MySettings.uiColorMain).withAlpha ((juce::uint8) 0xff));
    g.setFont (Corvantix::CreateUIFont (labelFontHeight));
    g.setColour (juce::Colour (MySettings.uiColorText));
    for (int i = 0; i < sliderCount(); ++i)
    {
        const auto& s = *sliders[(size_t) i];
        g.drawText (s.getName() + ":", 0, s.getY(), juce::jmax (0, s.getX() - 4), s.getHeight(),
                    juce::Justification::centredRight, true);
    }
}

void MyColorSelector::resized()
{
    const int w = getWidth(), h = getHeight(), e = edgeGap, n = sliderCount();
    // At 250 by 300 without alpha, s is min (70, 90) = 70 and u is 38, so the square is 204 by 222
    // and the strip starts at 212 and is 34 wide. The slider rows are 70 / 3 = 23 apart, from y
    // 226. With alpha the proportional limit applies: min (92, 90) = 90.
    const int s = juce::jmin (e + sliderRowHeight * n, juce::roundToInt (h * sliderSpaceProportion));
    const int u = juce::jmin (hueStripMaxWidth, juce::roundToInt (w * hueStripProportion));
    colorSpace->setBounds (e, e, w - u - e - 4, h - e - s - e);
    const int stripX = colorSpace->getRight() + 4;
    hueSelector->setBounds (stripX, e, w - e - stripX, colorSpace->getHeight());
    const int t = juce::jmax (4, s / n);
    int y = h - s - e;
    for (int i = 0; i < n; ++i, y += t)
        sliders[(size_t) i]->setBounds (juce::roundToInt (w * sliderXProportion), y,
                                        juce::roundToInt (w * sliderWidthProportion), t - 2);
}

bool MyColorSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isCtrlDown())
        return false;
    // The key code stands in when a key press has no character; upper case makes c and C equal.
    const auto code = juce::CharacterFunctions::toUpperCase (key.getTextCharacter() != 0 ? key.getTextCharacter()
                                                                                          : (juce::juce_wchar) key.getKeyCode());
    if (code == 'C')
    {
        const auto c = GetCurrentColour();
        // Opaque red is copied as ffff0000 with alpha and as ff0000 without.
        juce::SystemClipboard::copyTextToClipboard (alpha ? c.toString() : c.toDisplayString (false).toLowerCase());
        return true;
    }
    if (code == 'V')
    {
        const auto text = Corvantix::ReadClipboardText().trim();
        if (text.isNotEmpty())
        {
            auto pasted = juce::Colour::fromString (text);
            // Six-digit text such as ff0000 reads as alpha 0, so a zero alpha is taken to mean
            // opaque.
            if (pasted.getAlpha() == 0)
                pasted = pasted.withAlpha ((juce::uint8) 0xff);
            if (pasted != colour)
            {
                takeColour (pasted);
                Update (juce::sendNotification);
            }
        }
        // The key counts as used even when the clipboard holds no text.
        return true;
    }
    return false;
}
