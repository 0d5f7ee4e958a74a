#pragma once

#include "interpreter/state/ToolEntry.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyLabel.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What every page of the tool editor shares: the dialog as the listener it
    reports to, the edited tool it reads and writes in place, the unit rule
    (lengths kept in millimetres, shown in inches with the "units" setting 1),
    and the row layout from the page's top edge down: a left margin of
    "uiGap", 18 pixels at the right, 7 at the top, hidden rows taking no
    space.

    UpdateFromTool shows the edited tool again through the widgets' setters,
    which notify nobody, so a reload never writes into the tool. */
class ToolPage : public juce::Component, public MyBaseComp::Listener
{
public:
    ToolPage (MyBaseComp::Listener* owner, ToolEntry* tool);
    ~ToolPage() override = default;

    virtual void UpdateFromTool() = 0;

    static bool Inches();
    static double Shown (double millimetres);
    static double Stored (double shown);
    /** "in" or "mm". */
    static juce::String LengthUnit();
    /** The translation of the key followed by ":". */
    static juce::String Caption (const char* key);

protected:
    /** A numeric field listened to by the page, hidden until the first update. */
    void AddField (MySlider& field, const juce::String& caption, double min, double max, double interval, double step,
                   double drag, int width, const juce::String& units, bool listen = true);
    void AddHeading (MyLabel& label, const juce::String& text);

    /** The running layout of one resized. */
    struct Rows
    {
        int x = 0, y = 0, width = 0, bottom = 0;
        void Gap (int pixels) { y = juce::jmin (bottom, y + pixels); }
    };
    Rows StartRows() const;
    /** A full-width row (heading, separator) when visible, then the gap. */
    void PlaceWide (Rows& rows, juce::Component& c, int height, int gap, int before = 0);
    /** A field at x + fieldX with its units label after it, when visible. */
    void PlaceField (Rows& rows, MySlider& field, int fieldX, int gap);

    MyBaseComp::Listener* owner;
    ToolEntry* tool;
};
