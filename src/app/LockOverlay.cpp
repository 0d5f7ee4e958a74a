/*
 * Decides point by point whether the cover takes the mouse. hitTest looks up the component that
 * would lie under the point if the cover were absent, and lets the point through only over the
 * toolbar button of a safety command.
 */
#include "app/LockOverlay.h"

#include "widgets/MyToolbarButton.h"

namespace
{
constexpr int commandEmergencyStop = 349, commandStop = 351, commandPause = 352;
}

LockOverlay::LockOverlay()
{
    setName ("LockOverlay");
    setMouseCursor (juce::MouseCursor::WaitCursor);
    setInterceptsMouseClicks (true, false);
}

bool LockOverlay::IsSafetyCommand (int commandId) noexcept
{
    return commandId == commandEmergencyStop || commandId == commandStop || commandId == commandPause;
}

namespace
{
/** The deepest visible component under p (in root's coordinates), skipping one. */
juce::Component* deepestAt (juce::Component& root, juce::Point<int> p, const juce::Component* skip)
{
    // Later children lie in front in JUCE, so the search runs backwards.
    for (int i = root.getNumChildComponents(); --i >= 0;)
    {
        auto* child = root.getChildComponent (i);
        if (child == skip || ! child->isVisible() || ! child->getBounds().contains (p))
            continue;
        auto* deeper = deepestAt (*child, p - child->getPosition(), skip);
        return deeper != nullptr ? deeper : child;
    }
    return nullptr;
}
} // namespace

bool LockOverlay::hitTest (int x, int y)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return true;
    const auto p = juce::Point<int> (x, y) + getPosition();
    // Climbs from the deepest component because the point may lie on a child inside the button.
    for (auto* c = deepestAt (*parent, p, this); c != nullptr && c != parent; c = c->getParentComponent())
        if (auto* button = dynamic_cast<MyToolbarButton*> (c))
            return ! (button->GetAction() == 0 && IsSafetyCommand ((int) button->GetItemId()));
    return true;
}
