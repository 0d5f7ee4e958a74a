#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the content components of dialog windows: a plain component
    with one hook that whoever shows the window calls after the window is
    visible. */
class Form_Dlg : public juce::Component
{
public:
    Form_Dlg();
    ~Form_Dlg() override;

    /** Called after the window showing this content is visible; empty by default. */
    virtual void InitWindow();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Form_Dlg)
};
