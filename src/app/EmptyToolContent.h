#pragma once

#include "shell/FormContent.h"

/** The host content of a tool window whose own content is not built yet:
    it names the window and takes the place the window gets. */
class EmptyToolContent : public FormContent
{
public:
    EmptyToolContent (const juce::String& title, int width, int height);

    juce::String GetTitle() const override { return title; }
    void paint (juce::Graphics&) override;

private:
    juce::String title;
};
