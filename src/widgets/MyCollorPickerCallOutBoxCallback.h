#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Keeps the colour selector's call-out bubble for its modal life: it owns
    the selector and the bubble, is deleted by the modal manager when the
    bubble's modal state ends (bubble first, then selector), and dismisses the
    bubble as soon as the program is no longer the foreground process. */
class MyCollorPickerCallOutBoxCallback : public juce::ModalComponentManager::Callback, private juce::Timer
{
public:
    static constexpr int foregroundCheckMs = 200;

    MyCollorPickerCallOutBoxCallback (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area);
    ~MyCollorPickerCallOutBoxCallback() override;

    void modalStateFinished (int) override {}

    juce::CallOutBox& GetBox() noexcept { return box; }
    juce::Component& GetContent() noexcept { return *content; }

private:
    void timerCallback() override;

    std::unique_ptr<juce::Component> content;
    juce::CallOutBox box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyCollorPickerCallOutBoxCallback)
};
