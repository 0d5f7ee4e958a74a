#pragma once

#include "widgets/MyAddressComponent.h"

/** An IPv4 address field: four decimal boxes, first octet in the low byte of
    the address. Typing 300 leaves 255; an emptied box shows 0. Every edit
    reports the whole address with ValueChangedInt. */
class MyIPComponent : public MyAddressComponent
{
public:
    MyIPComponent();
    ~MyIPComponent() override;

    void SetAddress (uint32_t address) { SetBytes (address); }
    uint32_t GetAddress() const { return (uint32_t) GetBytes(); }

private:
    juce::String ByteText (int value) const override { return juce::String (value); }
    int ReadByte (const juce::String& text) const override { return text.getIntValue(); }
    void ReportAddress() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyIPComponent)
};
