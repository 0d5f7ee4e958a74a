// MyLookAndFeel: window backgrounds and borders, document-window title bars and
// their buttons. The program draws its own title bars; the main window's has a
// rounded title panel, a title right-aligned against the button area next to the
// menu bar, and the loaded program's file name beside it.
#include "shell/look/MyLookAndFeel.h"

#include "settings/SettingsStruct.h"
#include "shell/look/DrawingHelpers.h"
#include "shell/look/Fonts.h"
#include "shell/look/MainTitleBarHost.h"
#include "shell/look/MyDocumentWindowButton.h"

namespace
{
constexpr int titleButtonSlots = 9;          // title-bar widths kept free for the buttons, in uiMenuDlgSize
constexpr int mainTitleFontMax = 32;
constexpr float mainTitleFontScale = 0.75f;
constexpr int fileNameFontMax = 28;
constexpr float fileNameFontScale = 0.6f;
constexpr float otherTitleFontHeight = 17.0f;
constexpr float shapeLineWidth = 15.0f;       // the button shapes are drawn in a 0..100 square
const juce::String readOnlySuffix (" (R)");

/** The vertical position of a title-bar text of the given font height. */
int titleTextY (int h, float fontHeight) { return (int) (((float) h - fontHeight) / 1.5f - 2.0f); }

juce::Path lines (std::initializer_list<juce::Line<float>> segments)
{
    juce::Path p;
    // Each segment is added as a filled bar of the given thickness, so the finished path is meant
    // to be filled and not stroked.
    for (const auto& s : segments)
        p.addLineSegment (s, shapeLineWidth);
    return p;
}

/** A square outline from (a, a) to (b, b), its horizontal sides extended by
    half a line width so that the corners close. */
void squareLines (juce::Path& p, float a, float b)
{
    const float e = shapeLineWidth / 2;
    p.addLineSegment ({ a, a, a, b }, shapeLineWidth);
    p.addLineSegment ({ a - e, b, b + e, b }, shapeLineWidth);
    p.addLineSegment ({ b, b, b, a }, shapeLineWidth);
    p.addLineSegment ({ b + e, a, a - e, a }, shapeLineWidth);
}
}

void MyLookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                   juce::ResizableWindow&)
{
    g.fillAll (juce::Colour (MySettings.uiColorBack));
    if (skinImage.isValid())
    {
        // The skin is tiled over the background colour, which shows through wherever the image is
        // transparent.
        g.setTiledImageFill (skinImage, 0, 0, 1.0f);
        g.fillAll();
    }
}

void MyLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                               juce::ResizableWindow&)
{
    g.setColour (juce::Colour (MySettings.uiColorOutline));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), MySettings.uiOutlineThick);
}

void MyLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

void MyLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int, int,
                                                const juce::Image* icon, bool)
{
    // A window that implements MainTitleBarHost gets the main title bar; the cast gives null for
    // the others, and they get the plain one.
    if (auto* host = dynamic_cast<MainTitleBarHost*> (&window))
        drawMainTitleBar (window, g, w, h, icon, host->GetMenuBarRight(), host->GetLoadedFileName());
    else
        drawOtherTitleBar (window, g, h);
}

void MyLookAndFeel::drawMainTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                      const juce::Image* icon, int menuBarRight, const juce::String& fileName)
{
    const juce::Colour c (MySettings.uiMenuColorTitleText);
    const bool active = window.isActiveWindow();
    const int gap = MySettings.uiGap;
    const int buttonSize = MySettings.uiMenuDlgSize;

    const juce::Colour panel (MySettings.uiMenuColorTitleBack);
    // A fully transparent panel colour switches off the whole panel, its outline included.
    if (panel.getAlpha() != 0)
        Corvantix::DrawRoundedRectFilled (g, { gap, 0, w - 2 * gap, h - gap }, juce::Colour (MySettings.uiColorOutline),
                                          panel, MySettings.uiOutlineRadius, MySettings.uiOutlineThick);

    // The title sits right-aligned against the buttons, in the space the menu bar leaves.
    const int avail = juce::jmax (0, w - titleButtonSlots * buttonSize);
    // The title may use the space between the menu bar's right end and the button area. With w =
    // 800 and a button size of 20, avail is 620; a menu bar ending at 400 leaves 220 free. If the
    // menu bar reaches into the button area, v stops at avail and nothing is left for the title.
    const int v = juce::jmin (menuBarRight, avail);
    const int free = avail - v;

    const auto titleFont = Corvantix::CreateUIFontBold ((float) juce::jmin (h, mainTitleFontMax) * mainTitleFontScale);
    const auto title = window.getName() + (MySettings.readOnly != 0 ? readOnlySuffix : juce::String());
    // A title 150 wide starts at 620 - 150 = 470. One of 300 is cut to the free 220, starts at the
    // menu bar's end and is shortened with an ellipsis.
    const int tw = juce::jmin (titleFont.getStringWidth (title), free);
    const int x = avail - tw;
    g.setFont (titleFont);
    g.setColour (active ? c : c.withAlpha (0.6f));
    g.drawText (title, x, titleTextY (h, titleFont.getHeight()), tw, h, juce::Justification::topLeft, true);

    // Without an icon the file name is left out as well, not just the image.
    if (icon == nullptr)
        return;

    if (fileName.isNotEmpty())
    {
        const auto fileFont = Corvantix::CreateUIFontBold ((float) juce::jmin (h, fileNameFontMax) * fileNameFontScale);
        auto name = fileName;
        int fw = fileFont.getStringWidth (name);
        if (fw >= 1)
        {
            const int left = juce::jmin (x, v);
            // One button size stays free between the file name and the title: with the title at
            // 470 and the menu bar ending at 400, the name has 50 pixels.
            const int space = juce::jmax (0, x - left - buttonSize);
            // The cut is estimated from the share of the width that fits. A name of 20 characters,
            // 100 wide in a space of 50, loses the first 20 * 0.5 + 3 = 13, where the 3 makes up
            // for the dots. The result is measured again and limited to the space, as characters
            // differ in width. With no space the start lies past the end and only the dots remain,
            // at width 0.
            if (space < fw)
            {
                // Keep the end of the name, which tells most about the file.
                name = "..." + name.substring ((int) ((float) name.length() * (1.0f - (float) space / (float) fw) + 3));
                fw = juce::jmin (fileFont.getStringWidth (name), space);
            }
            g.setFont (fileFont);
            g.setColour (c.withAlpha (active ? 0.85f : 0.6f));
            g.drawText (name, left + space - fw, titleTextY (h, fileFont.getHeight()), fw, h,
                        juce::Justification::topRight, true);
        }
    }

    // The image is drawn with the current opacity, which the text colours above have changed, so
    // it has to be set again here.
    g.setOpacity (active ? 1.0f : 0.6f);
    g.drawImageAt (*icon, h / 2 - icon->getWidth() / 2 + gap, h / 2 - icon->getHeight() / 2 - 2);
}

void MyLookAndFeel::drawOtherTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int h)
{
    const auto name = window.getName();
    if (name.isEmpty())
        return;
    const juce::Colour c (MySettings.uiMenuColorTitleText);
    g.setFont (Corvantix::CreateUIFontBold (otherTitleFontHeight));
    g.setColour (window.isActiveWindow() ? c : c.withAlpha (0.6f));
    g.drawText (name, 10, 1, window.getWidth() - 50, h, juce::Justification::centredLeft, true);
}

void MyLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                   int titleBarH, juce::Button* minimiseButton,
                                                   juce::Button* maximiseButton, juce::Button* closeButton,
                                                   bool positionTitleBarButtonsOnLeft)
{
    const int s = MySettings.uiMenuDlgSize + 4;
    // For a title bar 30 high at y = 0, s = 24 and a gap of 4, this gives 3 + 4 - 2 = 5. A title
    // bar that starts less than 4 pixels from the top counts as starting at 4.
    const int y = (titleBarH - s) / 2 + juce::jmax (titleBarY, 4) - MySettings.uiGap / 2;

    if (positionTitleBarButtonsOnLeft)
    {
        int x = titleBarX + 4;
        // On the left the buttons follow each other without gaps, and a missing one leaves no hole
        // because x moves on only after a placement.
        for (auto* b : { closeButton, minimiseButton, maximiseButton })
            if (b != nullptr)
            {
                b->setBounds (x, y, s, s);
                x += s;
            }
        return;
    }

    // On the right a quarter of a button stays free beside the close button on both sides. With a
    // title bar from 0 to 800 and s = 24, close is at 770, maximise at 740 and minimise at 716.
    int x = titleBarX + titleBarW - s - s / 4;
    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, y, s, s);
        x -= s + s / 4;
    }
    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds (x, y, s, s);
        x -= s;
    }
    if (minimiseButton != nullptr)
        minimiseButton->setBounds (x, y, s, s);
}

juce::Button* MyLookAndFeel::createDocumentWindowButton (int buttonType)
{
    switch (buttonType)
    {
        case juce::DocumentWindow::closeButton:
        {
            const auto cross = lines ({ { 0, 0, 100, 100 }, { 100, 0, 0, 100 } });
            // The same path is passed twice; only the maximise button gets two different shapes.
            // The caller takes ownership of the new button.
            return new MyDocumentWindowButton ("close", juce::Colour (0xff9a131du), cross, cross);
        }
        case juce::DocumentWindow::minimiseButton:
        {
            const auto bar = lines ({ { 0, 50, 100, 50 } });
            return new MyDocumentWindowButton ("minimise", juce::Colour (0xffaa8811u), bar, bar);
        }
        case juce::DocumentWindow::maximiseButton:
        {
            juce::Path square, overlapping;
            squareLines (square, 0, 100);
            // Two squares of side 70, offset by 30, fill the same 0 to 100 area as the single
            // square.
            squareLines (overlapping, 0, 70);
            squareLines (overlapping, 30, 100);
            return new MyDocumentWindowButton ("maximise", juce::Colour (0xff0a830au), square, overlapping);
        }
        default:
            return nullptr;
    }
}
