/*
 * Edits a multi-byte address as a row of text boxes. The constructor makes the boxes, SetBytes
 * fills, places and shows them, and an edit is clamped, rewritten if needed and passed on through
 * ReportAddress. Box i stands for the eight bits from bit 8 * i upwards, in SetBytes and GetBytes
 * alike.
 */
#include "widgets/MyAddressComponent.h"

namespace
{
constexpr int byteMax = 255;
}

MyAddressComponent::MyAddressComponent (const Layout& l) : layout (l)
{
    for (int i = 0; i < layout.boxes; ++i)
        boxes.push_back (std::make_unique<MyTextEditor>());
    AttachCaptionTo (*this);
}

MyAddressComponent::~MyAddressComponent()
{
    for (auto& box : boxes)
        box->removeListener (this);
}

void MyAddressComponent::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyAddressComponent::SetBytes (uint64_t address)
{
    setMouseClickGrabsKeyboardFocus (false);
    for (int i = 0; i < layout.boxes; ++i)
    {
        auto& box = *boxes[(size_t) i];
        box.SetCaption ({});
        // With four boxes, 0x0100A8C0 puts 192 (0xC0) in box 0, 168 (0xA8) in box 1, 0 in box 2
        // and 1 in box 3.
        box.SetText (ByteText ((int) ((address >> (8 * i)) & byteMax)));
        box.setBounds (layout.step * i, 0, layout.width, MyBaseComp::defaultHeight);
        box.setInputRestrictions (layout.maxCharacters, layout.allowedCharacters);
        box.removeListener (this);
        box.addListener (this);
        addAndMakeVisible (box);
    }
}

uint64_t MyAddressComponent::GetBytes() const
{
    uint64_t address = 0;
    // The byte is widened before the shift, because from box 4 on the shift is 32 or more and
    // would not fit an int.
    for (int i = 0; i < layout.boxes; ++i)
        address |= (uint64_t) juce::jlimit (0, byteMax, ReadByte (boxes[(size_t) i]->getText())) << (8 * i);
    return address;
}

void MyAddressComponent::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
    for (auto& box : boxes)
        box->setVisible (shouldBeVisible);
}

void MyAddressComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    const juce::String text = ByteText (juce::jlimit (0, byteMax, ReadByte (editor.getText())));
    // Passing false makes setText send no change message, so the rewrite does not call this
    // handler again.
    if (editor.getText() != text)
        editor.setText (text, false);
    ReportAddress();
}
