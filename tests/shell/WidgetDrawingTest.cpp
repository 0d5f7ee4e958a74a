// The look's drawing of single widgets in states that a reference image shows
// poorly: toolbar button highlights, progress bars at the ends of their range,
// file rows at the width where details appear, bar sliders at their minimum.
#include "WidgetSheets.h"

#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"

namespace
{
class WidgetDrawing : public CorvantixTest::LookFixture
{
protected:
    // The image starts fully transparent, so a pixel with alpha above zero was painted by f. The
    // tests call the look's methods directly, which lets them pass mouse states and progress
    // values as plain arguments.
    template <typename F>
    juce::Image draw (int w, int h, F&& f)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        f (g);
        return image;
    }
};

// Any alpha above zero counts, so soft antialiased edges are included and a result of 0 means the
// area is untouched. An empty area also gives 0, so callers must pass one with a real size.
int paintedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
    return n;
}

// The button takes ownership of the copied icon, and there is no second icon for the toggled
// state. The path is left empty so that the button brings no visible artwork of its own. The id
// matters, because the look picks the pause warning by it.
std::unique_ptr<juce::ToolbarButton> toolbarButton (int id)
{
    juce::DrawablePath icon;
    return std::make_unique<juce::ToolbarButton> (id, "Item", icon.createCopy(), nullptr);
}
}

TEST_F (WidgetDrawing, ToolbarHoverIsAFillWhenSmallAndAnOutlineWhenLarge)
{
    // The centre pixel tells the two styles apart: (12, 12) is painted at size 24, while (20, 20)
    // stays transparent at size 40 because only an outline runs round it.
    auto item = toolbarButton (1);
    const struct { int size; bool centreFilled; } cases[] = { { 24, true }, { 40, false } };
    for (const auto& c : cases)
    {
        const auto image = draw (c.size, c.size, [&] (juce::Graphics& g)
        {
            look.paintToolbarButtonBackground (g, c.size, c.size, true, false, *item);
        });
        EXPECT_EQ (image.getPixelAt (c.size / 2, c.size / 2).getAlpha() != 0, c.centreFilled) << c.size;
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << c.size << ": inset 1.5 or 4";
    }
    // A large button outlines at inset 4.
    const auto large = draw (40, 40, [&] (juce::Graphics& g) { look.paintToolbarButtonBackground (g, 40, 40, true, false, *item); });
    // Pixel (20, 4) is the middle of the top edge, clear of any rounded corner.
    EXPECT_GT (large.getPixelAt (20, 4).getAlpha(), 0);
}

TEST_F (WidgetDrawing, ToolbarHighlightsStackActiveFirstAndPauseWarnsAlways)
{
    // Each highlight gets a pure colour channel of its own, so one pixel shows which of them were
    // drawn. Green still showing under blue also means that the pressed colour must not cover the
    // active one completely.
    MySettings.uiToolbarColorBtnActive = 0xff00ff00;
    MySettings.uiToolbarColorBtn = 0xff0000ff;
    MySettings.uiToolbarColorBtnAlert = 0xffff0000;
    auto item = toolbarButton (1);
    item->setToggleState (true, juce::dontSendNotification);
    const auto both = draw (24, 24, [&] (juce::Graphics& g) { look.paintToolbarButtonBackground (g, 24, 24, false, true, *item); });
    const auto centre = both.getPixelAt (12, 12);
    EXPECT_GT (centre.getGreen(), 0) << "the active colour lies under";
    EXPECT_GT (centre.getBlue(), 0) << "the pressed colour on top";

    // The pause button warns while the pause override is off, even untouched; no other button does.
    const bool pauseOverride = MyGlobals.machineState.IsOverridePauseEnabled();
    // The first two rows differ only in the override, the first and third only in the id, so a
    // failure points to one of the two conditions. Neither hover nor press is passed, so red can
    // come only from the warning.
    const struct { int id; bool overrideOn, warns; } cases[] = {
        { 352, false, true }, { 352, true, false }, { 353, false, false },
    };
    for (const auto& c : cases)
    {
        MyGlobals.machineState.SetOverridePauseEnabled (c.overrideOn);
        auto button = toolbarButton (c.id);
        const auto image = draw (24, 24, [&] (juce::Graphics& g) { look.paintToolbarButtonBackground (g, 24, 24, false, false, *button); });
        EXPECT_EQ (image.getPixelAt (12, 12).getRed() > 0, c.warns) << c.id << " override " << c.overrideOn;
    }
    // The machine state is global and outlives the test, so the earlier value is put back. The
    // checks above are EXPECTs, which do not leave the function, so this line is reached even
    // after a failure.
    MyGlobals.machineState.SetOverridePauseEnabled (pauseOverride);
}

TEST_F (WidgetDrawing, ProgressBarIsEmptyUpToZeroAndStripedFromOne)
{
    // The bar keeps a reference to this variable, so it must be declared first and outlive the
    // bar. The amount drawn comes from the progress argument, not from here.
    double value = 0;
    juce::ProgressBar bar (value);
    // At 0.25 a bar 100 wide ends near x 25, so the strip at x 2 to 11 is painted and the one at x
    // 80 to 97 is not. NaN fails every ordered comparison, yet must be drawn like 1.0, across the
    // whole width.
    const struct { double progress; bool leftPainted, rightPainted; } cases[] = {
        { -1.0, false, false }, { 0.0, false, false }, { 0.25, true, false }, { 1.0, true, true },
        { std::numeric_limits<double>::quiet_NaN(), true, true },
    };
    for (const auto& c : cases)
    {
        const auto image = draw (100, 20, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 100, 20, c.progress, "text"); });
        // Both strips must stay blank at 0.0 although a text is passed, so they also rely on the
        // text keeping away from the ends.
        EXPECT_EQ (paintedPixels (image, { 2, 2, 10, 16 }) > 0, c.leftPainted) << c.progress;
        EXPECT_EQ (paintedPixels (image, { 80, 2, 18, 16 }) > 0, c.rightPainted) << c.progress;
    }
    const auto nothing = draw (10, 10, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 10, 0, 1.0, {}); });
    EXPECT_EQ (paintedPixels (nothing, nothing.getBounds()), 0) << "a bar without height draws nothing";
}

TEST_F (WidgetDrawing, FileRowsShowSizeAndDateOnlyForWideFileRows)
{
    // The contents refer to the thread and the list to the contents, so this order of declaration
    // makes destruction run safely backwards.
    juce::TimeSliceThread thread ("file list");   // never started: the list reads no folder
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    const struct { int width; bool directory, details; } cases[] = {
        { 400, false, false }, { 451, false, true }, { 451, true, false },
    };
    for (const auto& c : cases)
    {
        const auto image = draw (c.width, 20, [&] (juce::Graphics& g)
        {
            look.drawFileBrowserRow (g, c.width, 20, {}, "a", nullptr, "12 KB", "2021-11-15", c.directory, false, 0, list);
        });
        // The details are looked for in the right-hand 30 percent: from x 280 at width 400, and
        // from x 316 at width 451 (315.7 rounded). The name is a single letter so that it cannot
        // reach that area and be counted as a detail.
        const int sizeX = juce::roundToInt ((float) c.width * 0.7f);
        EXPECT_EQ (paintedPixels (image, { sizeX, 0, c.width - sizeX, 20 }) > 0, c.details) << c.width << " " << c.directory;
    }
}

TEST_F (WidgetDrawing, BarSliderAtItsMinimumShowsOnlyTheBaseline)
{
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 20);
    const auto image = draw (100, 20, [&] (juce::Graphics& g)
    {
        // The track is y 1 with height 18, so its last row is 1 + 18 - 1 = 18, where the baseline
        // is expected; rows 0 to 17 must stay blank. The position 1.5 lies just half a pixel past
        // the left end, too little for any fill to show.
        look.drawLinearSlider (g, 1, 1, 98, 18, 1.5f, 0, 0, juce::Slider::LinearBar, slider);
    });
    EXPECT_EQ (paintedPixels (image, { 0, 0, 100, 18 }), 0);
    EXPECT_EQ (image.getPixelAt (50, 18).getARGB(), MySettings.uiColorOutline) << "the baseline on the last row";
    EXPECT_EQ (image.getPixelAt (2, 18).getAlpha(), 0) << "from x + 2";
}

TEST_F (WidgetDrawing, SliderLayoutKeepsTheTextBoxInsideTheSlider)
{
    // A box of 80 by 20 is requested each time, but the track keeps at least 30 across or 15 down.
    // At width 100 the left box shrinks to 100 - 30 = 70; at height 30 the lower box shrinks to 30
    // - 15 = 15 and to the slider's width of 60. The right box fits and is centred at (30 - 20) /
    // 2 = 5. A bar's box covers the whole slider, over a track inset by 1.
    const struct { juce::Slider::SliderStyle style; juce::Slider::TextEntryBoxPosition pos; int w, h;
                   juce::Rectangle<int> box, area; } cases[] = {
        { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 100, 20, {}, { 0, 0, 100, 20 } },
        { juce::Slider::LinearBar, juce::Slider::NoTextBox, 100, 20, {}, { 1, 1, 98, 18 } },
        { juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft, 100, 20, { 0, 0, 70, 20 }, { 70, 0, 30, 20 } },
        { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight, 200, 30, { 120, 5, 80, 20 }, { 0, 0, 120, 30 } },
        { juce::Slider::LinearVertical, juce::Slider::TextBoxBelow, 60, 30, { 0, 15, 60, 15 }, { 0, 0, 60, 15 } },
        { juce::Slider::LinearBar, juce::Slider::TextBoxLeft, 100, 20, { 0, 0, 100, 20 }, { 1, 1, 98, 18 } },
    };
    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, c.pos);
        slider.setTextBoxStyle (c.pos, false, 80, 20);
        slider.setSize (c.w, c.h);
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.w << "x" << c.h << " box " << (int) c.pos;
        EXPECT_EQ (layout.sliderBounds, c.area) << c.w << "x" << c.h << " box " << (int) c.pos;
    }

    // The thumb radius follows the height: 9 for a slider 20 high, shrinking to 4 when it is only
    // 4 high.
    juce::Slider knob (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    knob.setSize (100, 20);
    EXPECT_EQ (look.getSliderThumbRadius (knob), 9);
    knob.setSize (100, 4);
    EXPECT_EQ (look.getSliderThumbRadius (knob), 4);
}
