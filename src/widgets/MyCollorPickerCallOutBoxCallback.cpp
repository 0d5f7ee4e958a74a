/*
 * Runs a timer for as long as it lives and dismisses the bubble once the program is in the
 * background.
 */
#include "widgets/MyCollorPickerCallOutBoxCallback.h"

// The box is built from the member, since c is empty after the move.
MyCollorPickerCallOutBoxCallback::MyCollorPickerCallOutBoxCallback (std::unique_ptr<juce::Component> c,
                                                                    juce::Rectangle<int> area)
    : content (std::move (c)), box (*content, area, nullptr)
{
    startTimer (foregroundCheckMs);
}

MyCollorPickerCallOutBoxCallback::~MyCollorPickerCallOutBoxCallback()
{
    stopTimer();
}

void MyCollorPickerCallOutBoxCallback::timerCallback()
{
    if (! juce::Process::isForegroundProcess())
        box.dismiss();
}
