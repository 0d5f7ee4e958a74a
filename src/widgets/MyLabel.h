#pragma once

#include "widgets/MyBaseComp.h"

/** A line of text in a form: bold, left-aligned, never focused. Reports nothing. */
class MyLabel : public MyBaseComp, public juce::Label
{
public:
    MyLabel();
    ~MyLabel() override;

    void SetCaption (const juce::String& caption) override;
    void SetText (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLabel)
};
