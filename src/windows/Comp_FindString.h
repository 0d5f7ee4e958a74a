#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyTextEditor.h"

#include <functional>

class Comp_GCode;

/** The small modal dialog of "Program/Lines/Find ...": one text box for
    the text to look for in the program listing. OK stores the text in the
    listing; the search runs once the dialog has closed, and "Find Next"
    repeats it later. The dialog starts empty each time. Message thread. */
class Comp_FindString : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    static constexpr int maxLength = 80;

    /** listing may be null: OK then stores nothing. */
    explicit Comp_FindString (Comp_GCode* listing);

    void OnOK() override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void TextChanged (MyBaseComp*, const juce::String&) override {}

    MyTextEditor& GetTextBox() noexcept { return text; }

    /** Opens the dialog over the main window with the user interface locked;
        when it closes the lock is released, after OK the listing finds the
        next match (wrapping), and then closed runs (the command states'
        refresh). The window is returned, or null when it could not open. */
    static juce::DocumentWindow* Show (Comp_GCode* listing, std::function<void()> closed);

private:
    Comp_GCode* listing;
    MyTextEditor text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_FindString)
};
