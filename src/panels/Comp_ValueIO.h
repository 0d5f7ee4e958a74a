#pragma once

#include "widgets/Comp_Base.h"
#include "widgets/Comp_LEDArr.h"

class MachineStateCls;

/** The base of the LED displays of the state panels: a caption at the left
    and a row (or grid) of up to 32 lamps from the right edge. The LED size is
    the row height; above 25 the lamps grow with it. The caption colour is the
    display's value colour. Subclasses read the machine state on refresh,
    only while showing. Message thread only. */
class Comp_ValueIO : public Comp_Base
{
public:
    /** n lamps per row and shown (0: one row, none shown). */
    explicit Comp_ValueIO (int n);
    ~Comp_ValueIO() override;

    void SetCaption (const juce::String& text);
    juce::String GetCaption() const { return caption.getText(); }
    int GetLedSize() const noexcept { return ledSize; }
    virtual void SetLedSize (int size);
    Comp_LEDArr& GetLamps() noexcept { return lamps; }
    juce::Label& GetCaptionLabel() noexcept { return caption; }

    int GetPreferredHeight() override;
    void UpdateAppearance() override;
    void UpdateTexts() override;
    void SetValueColour (juce::Colour colour) override;
    void resized() override;

    /** Colours of the analog and flag lamps: blank the main colour, partial red. */
    static void UseAnalogColours (Comp_LED& lamp);
    /** The machine state the displays read. */
    static MachineStateCls& Machine();

protected:
    /** The translation key of the caption (":" is added); null keeps the caption. */
    virtual const char* GetCaptionKey() const { return nullptr; }
    /** An own lamp of a subclass, added behind the other children. */
    void AddOwnLamp (Comp_LED& lamp, const juce::String& label);
    /** The component four levels up (the state tab) lays itself out again. */
    void RelayoutStateTab();

private:
    Comp_LEDArr lamps;
    int ledSize;
    juce::Label caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_ValueIO)
};
