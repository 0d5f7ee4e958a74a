/*
 * Builds four sheets of widgets, each returned as a component that a test can render to an image.
 * A Make function creates a Sheet, hands it heap-allocated children through Add and then puts them
 * into their states; the Sheet deletes them when it goes. Colours and sizes come from the global
 * MySettings, some while the sheet is built and some only while it paints. A test must therefore
 * change settings before it builds a sheet and keep them until the image is rendered. Painters ask
 * their own component for the look, so the look must be in place by then too.
 */
#pragma once

// Sheets of widgets in fixed states, laid out at fixed sizes, for the reference
// images of the look and feel. Each sheet is a component whose children are the
// framework's own widgets, or painters that call the look's drawing methods for
// states a widget only reaches under the mouse or with time (menus, progress).
#include "globals/MyGlobalsCls.h"
#include "shell/look/DrawingHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ShellTest
{
/** A component that paints with a function. */
class Painter : public juce::Component
{
public:
    // The function runs at each paint, long after the code that made it has returned, so it must
    // not capture that code's locals by reference. It must not be empty either, since calling an
    // empty std::function throws.
    explicit Painter (std::function<void (juce::Graphics&, juce::Component&)> f) : paintWith (std::move (f)) {}
    // Passing the component itself lets the function read its size and its look at paint time.
    void paint (juce::Graphics& g) override { paintWith (g, *this); }

private:
    std::function<void (juce::Graphics&, juce::Component&)> paintWith;
};

/** A sheet: a background in the window colour and the widgets it owns. */
class Sheet : public juce::Component
{
public:
    Sheet (int w, int h) { setSize (w, h); }
    // A juce::Component does not delete its children, so the sheet does. Everything added must
    // therefore come from new and have no other owner.
    ~Sheet() override { deleteAllChildren(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MySettings.uiColorBack)); }

    // Takes ownership of the widget and returns it with its own type, so that the caller can go on
    // to set its state. Bounds are relative to the sheet.
    template <typename T>
    T* Add (T* widget, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (widget);
        widget->setBounds (bounds);
        return widget;
    }
};

// The result has no owner until it is passed to Sheet::Add.
inline juce::TextButton* textButton (const char* text)
{
    return new juce::TextButton (text);
}

/** Text buttons in each state, toggle buttons, and drawable buttons pressed and highlighted. */
inline std::unique_ptr<Sheet> MakeButtonSheet()
{
    auto sheet = std::make_unique<Sheet> (440, 130);
    sheet->Add (textButton ("Normal"), { 8, 8, 76, 26 });
    // The state is forced after adding, because a button works out its state afresh when its
    // visibility changes and would fall back to normal.
    sheet->Add (textButton ("Over"), { 92, 8, 76, 26 })->setState (juce::Button::buttonOver);
    sheet->Add (textButton ("Down"), { 176, 8, 76, 26 })->setState (juce::Button::buttonDown);
    sheet->Add (textButton ("Off"), { 260, 8, 76, 26 })->setEnabled (false);
    auto* on = sheet->Add (textButton ("On"), { 344, 8, 76, 26 });
    on->setClickingTogglesState (true);
    on->setToggleState (true, juce::dontSendNotification);

    // The first button ends at 8 + 60 = 68, exactly where the second starts, so the two connected
    // edges meet without a gap.
    sheet->Add (textButton ("Left"), { 8, 42, 60, 26 })->setConnectedEdges (juce::Button::ConnectedOnRight);
    sheet->Add (textButton ("Right"), { 68, 42, 60, 26 })->setConnectedEdges (juce::Button::ConnectedOnLeft);

    sheet->Add (new juce::ToggleButton ("Off"), { 140, 42, 90, 24 });
    auto* ticked = sheet->Add (new juce::ToggleButton ("Ticked"), { 230, 42, 100, 24 });
    ticked->setToggleState (true, juce::dontSendNotification);
    auto* disabled = sheet->Add (new juce::ToggleButton ("Disabled"), { 330, 42, 110, 24 });
    disabled->setToggleState (true, juce::dontSendNotification);
    disabled->setEnabled (false);

    auto* hover = sheet->Add (new juce::ToggleButton ("Hover"), { 8, 76, 100, 24 });
    hover->setState (juce::Button::buttonOver);

    // The buttons take copies in setImages, so this local drawable may serve both of them and end
    // with the function. Its colour is fixed here, when the sheet is built.
    juce::DrawablePath square;
    juce::Path p;
    p.addRectangle (0, 0, 10, 10);
    square.setPath (p);
    square.setFill (juce::Colour (MySettings.uiColorText));
    auto* pressed = sheet->Add (new juce::DrawableButton ("pressed", juce::DrawableButton::ImageFitted), { 120, 72, 40, 40 });
    pressed->setImages (&square);
    pressed->setState (juce::Button::buttonDown);
    auto* lit = sheet->Add (new juce::DrawableButton ("lit", juce::DrawableButton::ImageFitted), { 170, 72, 40, 40 });
    lit->setImages (&square);
    lit->setState (juce::Button::buttonOver);
    return sheet;
}

/** Sliders (knob, vertical, bar with text box, text box at the right), scroll bars and progress bars. */
inline std::unique_ptr<Sheet> MakeSliderSheet()
{
    auto sheet = std::make_unique<Sheet> (320, 170);
    // The range is set before the value, because setValue limits the value to the current range
    // and snaps it to the 0.1 step. The slider is returned for callers that need to adjust it
    // further.
    auto slider = [&sheet] (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition box,
                            double value, juce::Rectangle<int> bounds)
    {
        auto* s = sheet->Add (new juce::Slider (style, box), bounds);
        s->setRange (0.0, 10.0, 0.1);
        s->setValue (value, juce::dontSendNotification);
        return s;
    };
    slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 3.0, { 8, 8, 200, 20 });
    slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 0.0, { 8, 32, 100, 20 });
    slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox, 7.0, { 220, 8, 20, 100 });
    slider (juce::Slider::LinearBar, juce::Slider::TextBoxLeft, 4.0, { 8, 60, 150, 22 });
    // The narrower box of 50 leaves 150 of the 200 pixels for the track.
    slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight, 6.0, { 8, 88, 200, 22 })
        ->setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);

    // Limits come before the current range, which is clipped to them. The second argument of
    // setCurrentRange is a length: this thumb covers 20 to 50 of 100, the horizontal one 50 to 75.
    // With auto-hide off, visibility does not depend on these ranges.
    auto* vertical = sheet->Add (new juce::ScrollBar (true), { 260, 8, 18, 100 });
    vertical->setAutoHide (false);
    vertical->setRangeLimits (0.0, 100.0);
    vertical->setCurrentRange (20.0, 30.0);
    auto* horizontal = sheet->Add (new juce::ScrollBar (false), { 8, 116, 200, 18 });
    horizontal->setAutoHide (false);
    horizontal->setRangeLimits (0.0, 100.0);
    horizontal->setCurrentRange (50.0, 25.0);

    // Progress bars are drawn straight through the look: the widget eases its
    // value in over time, which would make the image depend on the clock.
    sheet->Add (new Painter ([] (juce::Graphics& g, juce::Component& c)
    {
        // The bar holds a reference to this variable, so it has to be declared before the bar. The
        // look receives the bar only as context; the fraction to draw is passed separately and
        // should match.
        double progress = 0.4;
        juce::ProgressBar bar (progress);
        c.getLookAndFeel().drawProgressBar (g, bar, c.getWidth(), c.getHeight(), 0.4, "40%");
    }), { 8, 140, 140, 22 });
    sheet->Add (new Painter ([] (juce::Graphics& g, juce::Component& c)
    {
        double progress = 0.75;
        juce::ProgressBar bar (progress);
        c.getLookAndFeel().drawProgressBar (g, bar, c.getWidth(), c.getHeight(), 0.75, "Loading");
    }), { 160, 136, 150, 30 });
    return sheet;
}

/** A popup menu's items, menu-bar items, a text editor and a table header. */
inline std::unique_ptr<Sheet> MakeMenuSheet()
{
    auto sheet = std::make_unique<Sheet> (380, 200);
    sheet->Add (new Painter ([] (juce::Graphics& g, juce::Component& c)
    {
        auto& look = c.getLookAndFeel();
        look.drawPopupMenuBackground (g, c.getWidth(), c.getHeight());
        // Rows follow the menu size from the settings, but the painter's fixed height allows for
        // rows of 24: 2 above, 4 * 24 = 96, then 12 for the separator of 10 and 2 below. A larger
        // menu size would push the last rows out of the painter, where they are clipped.
        const int h = MySettings.uiMenuSize;
        juce::Rectangle<int> row (0, 2, c.getWidth(), h);
        // The five flags are separator, active, highlighted, ticked and has a submenu, in that
        // order. The fourth row sets the last two together, so a single row shows both the tick
        // and the arrow.
        look.drawPopupMenuItem (g, row, false, true, false, false, false, "Open ...", "Ctrl+O", nullptr, nullptr);
        look.drawPopupMenuItem (g, row.translated (0, h), false, true, true, false, false, "Highlighted", {}, nullptr, nullptr);
        look.drawPopupMenuItem (g, row.translated (0, 2 * h), false, false, false, false, false, "Disabled", {}, nullptr, nullptr);
        look.drawPopupMenuItem (g, row.translated (0, 3 * h), false, true, false, true, true, "Ticked", {}, nullptr, nullptr);
        look.drawPopupMenuItem (g, { 0, 2 + 4 * h, c.getWidth(), 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }), { 8, 8, 180, 2 + 4 * 24 + 12 });

    sheet->Add (new Painter ([] (juce::Graphics& g, juce::Component& c)
    {
        // This bar has no model and is never shown; it only fills the parameter that the look's
        // method requires.
        juce::MenuBarComponent bar;
        bar.setSize (c.getWidth(), c.getHeight());
        auto& look = c.getLookAndFeel();
        look.drawMenuBarItem (g, 60, c.getHeight(), 0, "File", false, false, false, bar);
        // The look draws an item from x 0, so the origin moves by the first item's width to place
        // the second beside it.
        g.setOrigin (60, 0);
        look.drawMenuBarItem (g, 60, c.getHeight(), 1, "View", true, false, true, bar);
    }), { 200, 8, 120, 22 });

    auto* editor = sheet->Add (new juce::TextEditor(), { 200, 40, 160, 24 });
    editor->setText ("G0 X10 Y20", false);
    auto* readOnly = sheet->Add (new juce::TextEditor(), { 200, 70, 160, 24 });
    readOnly->setText ("read only", false);
    readOnly->setReadOnly (true);

    auto* header = sheet->Add (new juce::TableHeaderComponent(), { 8, 150, 360, 22 });
    // Column ids must be unique and not 0, which JUCE keeps for no column. The widths add up to
    // 350 of 360, so a strip of bare header background shows at the right. The sort mark goes to
    // id 2, the middle column.
    header->addColumn ("Tool", 1, 80);
    header->addColumn ("Diameter", 2, 120);
    header->addColumn ("Name", 3, 150);
    header->setSortColumnId (2, true);
    return sheet;
}

/** Tab bars at the top (first and middle tab in front) and at the bottom, each joined to its page frame. */
inline std::unique_ptr<Sheet> MakeTabSheet()
{
    auto sheet = std::make_unique<Sheet> (320, 200);
    auto bar = [&sheet] (juce::TabbedButtonBar::Orientation o, int front, juce::Rectangle<int> bounds)
    {
        auto* b = sheet->Add (new juce::TabbedButtonBar (o), bounds);
        b->setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (MySettings.uiColorMain));
        b->setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (MySettings.uiColorOutline));
        // Index -1 appends, so the tabs keep this order and front selects 0 for Work, 1 for
        // Machine and 2 for Offset.
        for (const char* name : { "Work", "Machine", "Offset" })
            b->addTab (name, juce::Colours::transparentBlack, -1);
        b->setCurrentTabIndex (front, false);
    };
    auto page = [&sheet] (bool inverted, juce::Rectangle<int> bounds)
    {
        // The flag is captured by value because painting happens after this lambda has returned.
        // Colours, radius and thickness are read at paint time, unlike the tab colours above,
        // which are fixed when the bar is made.
        sheet->Add (new Painter ([inverted] (juce::Graphics& g, juce::Component& c)
        {
            const juce::Colour outline (MySettings.uiColorOutline), fill (MySettings.uiColorMain);
            if (inverted)
                Corvantix::DrawTabPageFrameInverted (g, c.getLocalBounds(), outline, fill, MySettings.uiOutlineRadius, MySettings.uiOutlineThick);
            else
                Corvantix::DrawTabPageFrame (g, c.getLocalBounds(), outline, fill, MySettings.uiOutlineRadius, MySettings.uiOutlineThick);
        }), bounds);
    };
    // Each page touches its bar: a top bar at 8 with height 28 ends at 36, where its page starts,
    // and the second pair meets at 98. At the bottom the order is reversed, the inverted page
    // ending at 136 + 24 = 160, where the bar begins. Moving one of a pair means moving the other,
    // or the joint opens.
    bar (juce::TabbedButtonBar::TabsAtTop, 0, { 8, 8, 300, 28 });
    page (false, { 8, 36, 300, 24 });
    bar (juce::TabbedButtonBar::TabsAtTop, 1, { 8, 70, 300, 28 });
    page (false, { 8, 98, 300, 24 });
    page (true, { 8, 136, 300, 24 });
    bar (juce::TabbedButtonBar::TabsAtBottom, 2, { 8, 160, 300, 28 });
    return sheet;
}
}
