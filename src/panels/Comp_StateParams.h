#pragma once

#include "panels/Comp_StatePanels.h"

/** A state panel read from a state panel file: one display per line
    (parameters, expressions, labels, active codes, I/O lamps), gaps for "---"
    lines. Lines that cannot be used are skipped and reported in the log with
    their line numbers; the good lines still load. A right click on a
    parameter display offers to copy its name or value. */
class Comp_StateParams : public Comp_StatePanels
{
public:
    /** A line that was skipped, with why. */
    struct Problem
    {
        int line = 0;
        juce::String reason;
    };

    Comp_StateParams (const juce::File& file, const juce::String& name);
    ~Comp_StateParams() override;

    juce::String GetPanelName() const { return getName(); }
    const std::vector<Problem>& GetProblems() const noexcept { return problems; }

    void UpdateAppearance() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    /** The two items of a parameter display's menu. */
    static juce::String MenuNameText (const juce::String& reference);
    static juce::String MenuValueText (double value);

private:
    void read (const juce::File& file);
    /** Handles one line; false with a reason when it creates nothing it should. */
    bool readLine (const juce::StringArray& fields, juce::String& reason);
    /** "panel" lines: the active-code displays. */
    bool readCodesLine (const juce::StringArray& fields, const juce::String& kind, juce::String& reason);
    /** "param", "named" and "expr" lines. */
    void readValueLine (const juce::StringArray& fields, bool expression);
    Comp_Base* makeIODisplay (const juce::String& kind);
    void applyAttributes (Comp_Base& display, const juce::String& kind, const juce::StringArray& fields, int first);

    std::vector<Problem> problems;
};
