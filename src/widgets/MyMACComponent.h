#pragma once

#include "widgets/MyAddressComponent.h"

/** A MAC address field: six hexadecimal boxes, byte 0 in the low byte of the
    48-bit address, each written in upper case without a leading zero (ab
    becomes AB, 5 stays 5). Every edit reports the whole address with
    ValueChangedInt64. */
class MyMACComponent : public MyAddressComponent
{
public:
    MyMACComponent();
    ~MyMACComponent() override;

    /** The upper 16 bits are ignored. */
    void SetAddress (uint64_t address) { SetBytes (address); }
    uint64_t GetAddress() const { return GetBytes(); }

private:
    juce::String ByteText (int value) const override { return juce::String::toHexString (value).toUpperCase(); }
    int ReadByte (const juce::String& text) const override { return text.getHexValue32(); }
    void ReportAddress() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyMACComponent)
};
