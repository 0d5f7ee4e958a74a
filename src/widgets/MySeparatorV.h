#pragma once

#include "widgets/MyBaseComp.h"

/** A vertical rule between widgets of one row, in the outline colour. */
class MySeparatorV : public MyBaseComp, public juce::Component
{
public:
    MySeparatorV();
    ~MySeparatorV() override;

    void SetCaption (const juce::String& caption) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySeparatorV)
};
