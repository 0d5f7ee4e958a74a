#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A two-panel split with a draggable bar between them, side by side
    (orientation 0, the bar vertical) or stacked (orientation 1). The bar's
    position is a setting of the owner, so a split survives a restart; in
    mode 0 it is the first panel's extent, in mode 1 the second's.

    A plain class: the owner gives it the panels and the bar (not owned) and
    calls Layout from its resized. Message thread. */
class PanelManager
{
public:
    explicit PanelManager (int orientation);

    void SetFirst (juce::Component* component, int minimum);
    void SetSecond (juce::Component* component, int minimum);
    void SetBar (juce::Component* bar, int thickness, int position, int mode);

    void SetFirstVisible (bool visible);
    void SetSecondVisible (bool visible);
    bool IsFirstVisible() const noexcept { return firstVisible; }
    bool IsSecondVisible() const noexcept { return secondVisible; }

    void Layout (juce::Rectangle<int> area);

    int GetPosition() const noexcept { return position; }
    int GetOrientation() const noexcept { return orientation; }
    int GetBarCoordinate() const noexcept { return orientation == 0 ? barBounds.getX() : barBounds.getY(); }
    /** Turns a bar coordinate (from a drag) into the stored position. */
    void SetPositionFromBar (int coordinate);

    juce::Rectangle<int> GetArea() const noexcept { return area; }
    juce::Rectangle<int> GetFirstBounds() const noexcept { return firstBounds; }
    juce::Rectangle<int> GetSecondBounds() const noexcept { return secondBounds; }
    juce::Rectangle<int> GetBarBounds() const noexcept { return barBounds; }
    /** The split extent the layout gives the first (mode 0) or second (mode 1) panel for the area's extent. */
    int GetClampedSize (int total) const noexcept;

private:
    int extentOf (juce::Rectangle<int> r) const noexcept { return orientation == 0 ? r.getWidth() : r.getHeight(); }
    int startOf (juce::Rectangle<int> r) const noexcept { return orientation == 0 ? r.getX() : r.getY(); }
    juce::Rectangle<int> span (int start, int extent) const noexcept;
    void place (juce::Component* c, juce::Rectangle<int> r, juce::Rectangle<int>& stored);
    void updateBarVisibility();

    int orientation;
    juce::Rectangle<int> area;
    juce::Component* first = nullptr;
    int firstMinimum = 0;
    bool firstVisible = false;
    juce::Rectangle<int> firstBounds;
    juce::Component* second = nullptr;
    int secondMinimum = 0;
    bool secondVisible = false;
    juce::Rectangle<int> secondBounds;
    juce::Component* bar = nullptr;
    int barThickness = 0;
    int position = 0;
    int mode = 0;
    juce::Rectangle<int> barBounds;
};

/** The draggable bar of a PanelManager; a drag moves the split and lets the
    bar's parent lay itself out again (which stores the position). */
class PanelManagerBar : public juce::Component
{
public:
    explicit PanelManagerBar (PanelManager& manager);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    PanelManager& manager;
    int orientation;
    int dragStart = 0;
};
