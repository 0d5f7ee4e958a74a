#pragma once

#include "interpreter/state/CoordSystemTableCls.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyLabel.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"
#include "widgets/MyTextButton.h"
#include "widgets/MyTextEditor.h"

#include <functional>
#include <vector>

/** The editor of the work coordinate systems (1 to 999; G54 to G59 are 1 to
    6, G59.1 to G59.3 7 to 9): a working list copied from the table when it
    opens, edited with Add, Update and Delete, replaced by Import and written
    by Export; OK makes the table match the list and saves the table's file,
    but only when something differs, so opening and closing writes nothing.
    Cancel discards the list. Linear offsets are shown in the display unit
    and kept in millimetres; A, B, C and the rotation in degrees. Message
    thread. */
class Comp_CoordSys final : public Comp_WithButtons, public MyBaseComp::Listener, public juce::ListBoxModel
{
public:
    /** Asks for a coordinate-system file; the chosen path, empty when cancelled. */
    using Chooser = std::function<juce::String (bool save, const juce::File& start)>;

    Comp_CoordSys (CoordSystemTableCls& table, Chooser chooser, const juce::File& profileFolder);
    ~Comp_CoordSys() override;

    void ReadTable (const CoordSystemTableCls& from);
    /** Makes to match the working list; true when anything changed. */
    bool WriteTable (CoordSystemTableCls& to) const;

    void OnOK() override;
    void OnOtherButton (juce::Button* button) override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void InitWindow() override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    int getNumRows() override { return (int) entries.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int row) override;
    juce::MouseCursor getMouseCursorForRow (int) override { return juce::MouseCursor::PointingHandCursor; }

    bool Import (const juce::File& file);
    bool Export (const juce::File& file) const;

    const std::vector<CoordSystemEntry>& GetEntries() const noexcept { return entries; }

    MySlider number;
    MyTextEditor name;
    MySlider3 offsetXYZ, offsetABC, offsetUVW;
    MySlider rotation;
    MyTextButton addButton, updateButton, deleteButton, importButton, exportButton;
    juce::ListBox list;

private:
    void fillEntry (CoordSystemEntry& e) const;
    int findRow (int n) const;

    CoordSystemTableCls& table;
    Chooser chooser;
    juce::File profileFolder;
    std::vector<CoordSystemEntry> entries;
    MyLabel heading, offsetHeading;
    MySeparatorH separator;
};
