/*
 * Fills a tool window with the background colour from the settings, read at each paint.
 */
#include "app/EmptyToolContent.h"

#include "settings/SettingsStruct.h"

EmptyToolContent::EmptyToolContent (const juce::String& t, int width, int height) : title (t)
{
    setName (t);
    setSize (width, height);
}

void EmptyToolContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (MySettings.uiColorBack));
}
