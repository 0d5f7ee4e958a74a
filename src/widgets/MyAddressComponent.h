#pragma once

#include "widgets/MyTextEditor.h"

#include <memory>
#include <vector>

/** What the IPv4 and MAC address fields share: one box per byte (byte 0,
    the lowest, in the first box), shown once an address is set; a box never
    holds a value outside 0..255, since what is typed is clamped and rewritten
    at once, and every edit reports the whole address. The fields differ in
    how a byte is written and read (decimal or hexadecimal) and in what they
    report. */
class MyAddressComponent : public MyBaseComp, public juce::Component, protected juce::TextEditor::Listener
{
public:
    struct Layout
    {
        int boxes;
        int step;           ///< x distance of the boxes
        int width;          ///< box width
        int maxCharacters;
        const char* allowedCharacters;
    };

    explicit MyAddressComponent (const Layout& layout);
    ~MyAddressComponent() override;

    void SetCaption (const juce::String& caption) override;
    MyTextEditor& GetBox (int index) { return *boxes[(size_t) index]; }
    void setVisible (bool shouldBeVisible) override;

protected:
    /** Shows the boxes with the bytes of address; no notification. */
    void SetBytes (uint64_t address);
    uint64_t GetBytes() const;

    virtual juce::String ByteText (int value) const = 0;
    virtual int ReadByte (const juce::String& text) const = 0;
    /** Tells the listener the whole address after an edit. */
    virtual void ReportAddress() = 0;

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    Layout layout;
    std::vector<std::unique_ptr<MyTextEditor>> boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAddressComponent)
};
