// Built without the part's precompiled header: the framework's X11 view (its
// display connection) is declared only when the module header is read with
// the X headers, which the precompiled header leaves out.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/ModalBoxOwner.h"

namespace
{
bool canOwn (const juce::Component* window, const juce::Component& box)
{
    return window != nullptr && window != &box && window->isOnDesktop() && window->isShowing()
           && ! box.isParentOf (window);
}
} // namespace

juce::Component* ModalBoxOwner::Find (const juce::Component& box, juce::Component* associated)
{
    if (associated != nullptr)
        if (auto* top = associated->getTopLevelComponent(); canOwn (top, box))
            return top;

    const int count = juce::TopLevelWindow::getNumTopLevelWindows();
    for (int i = 0; i < count; ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); canOwn (window, box) && window->isActiveWindow())
            return window;

    // No window of the program is active (another program has the focus):
    // the box still belongs to the main window.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); canOwn (window, box) && window->getComponentID() == "MainWindow")
            return window;
    for (int i = 0; i < count; ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); canOwn (window, box))
            return window;
    return nullptr;
}

void ModalBoxOwner::Attach (juce::ComponentPeer& peer, const juce::Component& box, juce::Component* associated)
{
    auto* owner = Find (box, associated);
    auto* ownerPeer = owner != nullptr ? owner->getPeer() : nullptr;
    if (ownerPeer == nullptr || ownerPeer == &peer)
        return;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    const auto ownerWindow = (::Window) (juce::pointer_sized_uint) ownerPeer->getNativeHandle();
    if (window == 0 || ownerWindow == 0)
        return;
    XLockDisplay (display);
    XSetTransientForHint (display, window, ownerWindow);
    XFlush (display);
    XUnlockDisplay (display);
}
