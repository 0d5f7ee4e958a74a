#pragma once

#include "widgets/Comp_BaseText.h"

/** A state display of the interpreter's current modal state as a line of
    code words (ActiveCodesText::OtherCodes), wrapped over several lines when it
    does not fit. */
class Comp_ValueOtherCodes : public Comp_BaseText
{
public:
    Comp_ValueOtherCodes();
    ~Comp_ValueOtherCodes() override;

    void UpdateTexts() override;
    void RefreshUI() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
};
