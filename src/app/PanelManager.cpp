/*
 * Splits an area between two components with a draggable bar between them. The setters only store
 * values or switch visibility; Layout then works out the bounds from them, so it has to run after
 * a change. Dragging the bar turns its coordinate back into a stored position and makes the parent
 * lay itself out again.
 */
#include "app/PanelManager.h"

PanelManager::PanelManager (int orient) : orientation (orient) {}

void PanelManager::SetFirst (juce::Component* component, int minimum)
{
    first = component;
    firstMinimum = minimum;
}

void PanelManager::SetSecond (juce::Component* component, int minimum)
{
    second = component;
    secondMinimum = minimum;
}

// In mode 0 the position is the wanted extent of the first component, in mode 1 that of the
// second. In other modes Layout keeps the first component's previous bounds.
void PanelManager::SetBar (juce::Component* barComponent, int thickness, int newPosition, int newMode)
{
    bar = barComponent;
    barThickness = thickness;
    position = newPosition;
    mode = newMode;
}

void PanelManager::SetFirstVisible (bool visible)
{
    firstVisible = visible;
    if (first != nullptr)
        first->setVisible (visible);
    updateBarVisibility();
}

void PanelManager::SetSecondVisible (bool visible)
{
    secondVisible = visible;
    if (second != nullptr)
        second->setVisible (visible);
    updateBarVisibility();
}

// With one side hidden there is nothing to divide, so the bar goes too.
void PanelManager::updateBarVisibility()
{
    if (bar != nullptr)
        bar->setVisible (firstVisible && secondVisible);
}

// Orientation 0 runs along x at full height, any other along y at full width. A negative extent
// becomes 0.
juce::Rectangle<int> PanelManager::span (int start, int extent) const noexcept
{
    extent = juce::jmax (0, extent);
    return orientation == 0 ? juce::Rectangle<int> (start, area.getY(), extent, area.getHeight())
                            : juce::Rectangle<int> (area.getX(), start, area.getWidth(), extent);
}

void PanelManager::place (juce::Component* c, juce::Rectangle<int> r, juce::Rectangle<int>& stored)
{
    stored = r;
    if (c != nullptr)
        c->setBounds (r);
}

// With a total of 500, minimums of 100 and 150 and a position of 400, the result is 350. With a
// total of 200 only 50 would be left, less than the first minimum, so the result is half, 100. The
// stored position is unchanged, so the wanted size returns when the area grows.
int PanelManager::GetClampedSize (int total) const noexcept
{
    const int p = juce::jmax (position, firstMinimum);
    const int g = juce::jmin (total - secondMinimum, p);
    return g < firstMinimum ? total / 2 : g;
}

void PanelManager::Layout (juce::Rectangle<int> newArea)
{
    area = newArea;
    if (! firstVisible)
    {
        if (second != nullptr && secondVisible)
            place (second, area, secondBounds);
        return;
    }
    if (! secondVisible)
    {
        if (first != nullptr)
            place (first, area, firstBounds);
        return;
    }
    const int total = extentOf (area);
    const int size = GetClampedSize (total);
    const int start = startOf (area), end = start + total;
    // With a total of 500, a size of 200 and a bar of 6, the first component gets 200 in mode 0
    // and 294 in mode 1; the second takes the rest.
    if (mode == 0)
        firstBounds = span (start, size);
    else if (mode == 1)
        firstBounds = span (start, total - size - barThickness);
    if (first != nullptr)
        first->setBounds (firstBounds);
    const int barStart = startOf (area) + extentOf (firstBounds);
    place (bar, span (barStart, barThickness), barBounds);
    const int barEnd = barStart + barThickness;
    // If the bar reaches past the end, the second component gets an empty rectangle at the end.
    place (second, span (juce::jmin (end, barEnd), end - barEnd), secondBounds);
}

void PanelManager::SetPositionFromBar (int coordinate)
{
    // A bar at 320 with the first component starting at 20 gives 300. Limits are applied later, by
    // GetClampedSize.
    if (mode == 0)
        position = first != nullptr ? coordinate - startOf (first->getBounds()) : coordinate;
    else if (mode == 1)
        position = extentOf (area) - coordinate;
    else
        position = coordinate;
}

PanelManagerBar::PanelManagerBar (PanelManager& m) : manager (m), orientation (m.GetOrientation())
{
    setMouseCursor (orientation == 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
    // Needed because paint draws the bar differently while the mouse is over it or pressed.
    setRepaintsOnMouseActivity (true);
}

void PanelManagerBar::paint (juce::Graphics& g)
{
    getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), orientation == 0,
                                                      isMouseOver(), isMouseButtonDown());
}

void PanelManagerBar::mouseDown (const juce::MouseEvent&)
{
    dragStart = manager.GetBarCoordinate();
}

void PanelManagerBar::mouseDrag (const juce::MouseEvent& e)
{
    // The distance counts from the press, not from the last event, so it is added to the
    // coordinate saved in mouseDown.
    const int distance = orientation == 0 ? e.getDistanceFromDragStartX() : e.getDistanceFromDragStartY();
    manager.SetPositionFromBar (dragStart + distance);
    // The parent's size has not changed, so JUCE would not call resized by itself; the parent must
    // call Layout there for the bar to move.
    if (auto* parent = getParentComponent())
        parent->resized();
}
