/*
 * Works out the anchor point and side of a hint bubble by moving screen rectangles into the form's
 * coordinates.
 */
#include "widgets/CalcBubblePosition.h"

namespace
{
constexpr int rightEdgeRoom = 150;
}

juce::Point<int> CalcBubblePosition (juce::Rectangle<int> c, juce::Rectangle<int> form, int& placement)
{
    const int cx = c.getX() + c.getWidth() / 2 - form.getX();
    int x = 0;
    // In a form 800 wide the limit is 650: a centre at 650 still gets the right side, 651 the
    // left.
    if (cx > form.getWidth() - rightEdgeRoom)
    {
        placement = juce::BubbleComponent::left;
        x = cx - c.getWidth() / 2;
    }
    else
    {
        placement = juce::BubbleComponent::right;
        x = cx + c.getWidth() / 2;
    }
    return { x, c.getY() + c.getHeight() / 2 - form.getY() };
}

juce::Point<int> CalcBubblePosition (const juce::Component* component, const juce::Component* form, int& placement)
{
    if (component == nullptr || form == nullptr)
        return {};
    return CalcBubblePosition (component->getScreenBounds(), form->getScreenBounds(), placement);
}
