/*
 * Keeps the image both in a member, which paint tests for validity, and in the drawable that draws
 * it, so SetImage must update the two together. An invalid image paints nothing.
 */
#include "widgets/MyImage.h"

MyImage::MyImage (const juce::String& name, const juce::Image& newImage) : juce::Component (name)
{
    SetImage (newImage);
}

MyImage::~MyImage() = default;

void MyImage::SetImage (const juce::Image& newImage)
{
    image = newImage;
    drawable.setImage (image);
    repaint();
}

void MyImage::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    drawable.drawWithin (g, getLocalBounds().toFloat(),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}
