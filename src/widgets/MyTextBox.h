#pragma once

#include "widgets/MyBaseComp.h"

/** A read-only block of wrapped text in a form (notes, descriptions). Reports nothing. */
class MyTextBox : public MyBaseComp, public juce::TextEditor
{
public:
    MyTextBox();
    ~MyTextBox() override;

    void SetCaption (const juce::String& caption) override;
    void SetText (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTextBox)
};
