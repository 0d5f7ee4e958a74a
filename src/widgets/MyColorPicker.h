#pragma once

#include "widgets/MyBaseComp.h"
#include "widgets/MyColorSelector.h"

/** The colour input of the settings pages and the image import: a box
    showing the colour and a star button that opens the colour selector in a
    call-out bubble. Every change made in the selector reaches the listener at
    once (ValueChangedInt with the ARGB colour), and the final colour once
    more when the bubble closes. With Shift or Ctrl held on the star button
    the selector works in HSLuv, when the host allows it; with pick from
    image, Shift over (or a right click on) a MyImage on screen takes its
    colour. SetColour never notifies. Message thread only. */
class MyColorPicker : public MyBaseComp,
                      public juce::Component,
                      private juce::Button::Listener,
                      private juce::ChangeListener,
                      private juce::ComponentListener
{
public:
    /** Call-out sides. */
    enum Side { sideAuto = 0, sideRight = 1, sideLeft = 2, sideAbove = 3, sideBelow = 4 };

    static constexpr int selectorWidth = 250;
    static constexpr int selectorHeight = 300;

    explicit MyColorPicker (int callOutSide = sideAuto);
    ~MyColorPicker() override;

    void SetCaption (const juce::String& caption) override;
    void SetColour (uint32_t argb);
    void SetColour (juce::Colour colour);
    juce::Colour GetColour() const;
    void SetCallOutSide (int side) noexcept { callOutSide = side; }
    void SetPickFromImage (bool pick) noexcept { pickFromImage = pick; }

    /** Opens the selector pointing at area (screen), as the star button does. */
    void ShowSelector (juce::Rectangle<int> area, int side);
    MyColorSelector* GetOpenSelector() const noexcept { return openSelector; }
    juce::CallOutBox* GetOpenBox() const noexcept { return openBox; }
    juce::Button& GetStarButton() noexcept { return starButton; }

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;

    bool hsluvAllowed = false;
    bool alphaShown = false;

private:
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentBeingDeleted (juce::Component&) override;
    void report (juce::Colour colour);
    void pickAt (const juce::MouseEvent&);
    void closeRecords();

    juce::TextEditor colourBox;
    juce::DrawableButton starButton { {}, juce::DrawableButton::ImageOnButtonBackground };
    int callOutSide = sideAuto;
    bool pickFromImage = false;
    MyColorSelector* openSelector = nullptr;
    juce::CallOutBox* openBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyColorPicker)
};
