#pragma once

#include "widgets/MyBaseComp.h"

/** A horizontal rule between groups of a form, in the outline colour. */
class MySeparatorH : public MyBaseComp, public juce::Component
{
public:
    MySeparatorH();
    ~MySeparatorH() override;

    void SetCaption (const juce::String& caption) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySeparatorH)
};
