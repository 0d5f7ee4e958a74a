/*
 * Paints a fixed-size splash from a generated icon, a two-coloured title and one or two text
 * lines. The icon is rendered once in the constructor, while the texts are put together on every
 * paint, so a repaint picks up the controller's current state. The static functions create the
 * window and leave its deletion to the framework's splash class.
 */
#include "shell/Splash.h"

#include "globals/MyGlobalsCls.h"
#include "shell/gfx/AppIconData.h"
#include "shell/gfx/IconDrawables.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr int splashWidth = 400;
constexpr int splashHeight = 180;
constexpr int iconSize = 135;
const juce::Colour titleColour (0xff40406bu);
const juce::Colour titleTailColour (0xff34312fu);
constexpr float titleFontHeight = 50.0f;
constexpr int titleX = 140;
constexpr int titleY = 45;
constexpr int titleTailLength = 3;      // the product word's last letters, in the second colour
constexpr float lineFontHeight = 16.0f;
constexpr int firstRealDeviceType = 2;  // below: the simulator or no real controller

/** The product word in two colours: its last three letters darker. */
juce::AttributedString titleText (const juce::String& word)
{
    const auto font = Corvantix::CreateSplashTitleFont (titleFontHeight);
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::none);
    // "Corvantix" has 9 letters, so the split is at 6: "Corvan" and "tix". A word of three letters
    // or fewer splits at 0 and appears wholly in the second colour.
    const int split = juce::jmax (0, word.length() - titleTailLength);
    s.append (word.substring (0, split), font, titleColour);
    s.append (word.substring (split), font, titleTailColour);
    return s;
}

void drawLine (juce::Graphics& g, const juce::String& text, int y)
{
    g.setColour (juce::Colours::black);
    g.setFont (Corvantix::CreateUIFont (lineFontHeight));
    // Text wider than the 200 pixels is cut short with an ellipsis.
    g.drawText (text, 15, y, 200, 20, juce::Justification::centredLeft, true);
}
}

Splash::Splash()
    : juce::SplashScreen ("Corvantix", splashWidth, splashHeight, false),
      image (Corvantix::CreateImageFromPathData (iconSize, Corvantix::AppIconPathData(),
                                                 Corvantix::AppIconPathDataSize(), titleColour))
{
}

Splash::~Splash() = default;

void Splash::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colours::white);
    if (image.isValid())
        g.drawImageAt (image, 10, 0);

    // The title box runs from x 140 to the right edge, 260 pixels at the full width of 400.
    titleText (getName()).draw (g, juce::Rectangle<float> ((float) titleX, (float) titleY, (float) (w - titleX), titleFontHeight));

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    drawLine (g, SoftwareLine(), 130);
    auto& machine = MyGlobals.machineState;
    // The type and version are asked for only once the machine is initialised; the zeros passed
    // otherwise are never shown, because HardwareLine then returns an empty text and the line is
    // left out.
    const bool initialised = machine.IsInit();
    const auto hardware = HardwareLine (initialised, initialised ? machine.GetDeviceType() : 0,
                                        initialised ? machine.GetHwVersion() : 0);
    if (hardware.isNotEmpty())
        drawLine (g, hardware, 150);
}

juce::String Splash::SoftwareLine()
{
    return juce::String ("SW: 20") + "21" + "." + "11" + "." + "15";
}

juce::String Splash::HardwareLine (bool initialised, int deviceType, int firmwareVersion)
{
    if (! initialised)
        return {};
    if (deviceType < firstRealDeviceType || firmwareVersion < 1)
        return "HW: ---";
    // The digits are cut by position, not checked as a date: 202111 gives "HW: 2021.11." and 1
    // gives "HW: 1..", since substring past the end yields an empty text.
    const juce::String d (firmwareVersion);
    return "HW: " + d.substring (0, 4) + "." + d.substring (4, 6) + "." + d.substring (6, 8);
}

Splash* Splash::Show (double seconds)
{
    // The splash centres itself on the primary display; without one there is nowhere to show it.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return nullptr;
    auto* splash = new Splash();
    // From here the splash deletes itself, so a caller must not delete it or rely on the plain
    // pointer later.
    splash->deleteAfterDelay (juce::RelativeTime::seconds (seconds), true);
    return splash;
}

Splash* Splash::ShowAtStart (bool hiddenStart)
{
    return hiddenStart ? nullptr : Show (startSeconds);
}
