#pragma once

#include "widgets/Comp_BaseText.h"

/** A state display of the interpreter's current modal state as a line of
    code words (ActiveCodesText::GCodes), wrapped over several lines when it
    does not fit. */
class Comp_ValueGCodes : public Comp_BaseText
{
public:
    Comp_ValueGCodes();
    ~Comp_ValueGCodes() override;

    void UpdateTexts() override;
    void RefreshUI() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
};
