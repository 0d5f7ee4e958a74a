#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** Where a modal box of the program belongs: above the window it was opened
    from. The framework puts a box on the desktop as a window of its own that
    no window manager knows to belong to the program's window, so a window
    manager may stack it below a full-screen main window, where the program
    looks frozen until a click. Marking the box's native window as transient
    for its owner's (WM_TRANSIENT_FOR) makes every window manager keep it
    above that window. Message thread. */
class ModalBoxOwner
{
public:
    /** The window a box opened now belongs to: the window of the associated
        component when one is given, else the program's active window, else
        its main window, else any window it shows; null when it shows none.
        Never the box itself. */
    static juce::Component* Find (const juce::Component& box, juce::Component* associated);

    /** Marks the peer's native window (the box's) as belonging to the window
        of Find. Does nothing without an X display or an owner on the desktop. */
    static void Attach (juce::ComponentPeer& peer, const juce::Component& box, juce::Component* associated);
};

/** A modal window of the framework (Box: an alert window, a dialog window, a
    file chooser box) that opens above its owner: each native window it gets,
    the first one its base made included, is attached to the owner. */
template <typename Box>
class OwnedModalBox : public Box
{
public:
    template <typename... Args>
    explicit OwnedModalBox (Args&&... args) : Box (std::forward<Args> (args)...)
    {
        attach();
    }

    /** The component the box was opened for, when it is not in the active window. */
    void SetOwner (juce::Component* component)
    {
        associated = component;
        attach();
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override
    {
        auto* peer = Box::createNewPeer (styleFlags, nativeWindowToAttachTo);
        if (peer != nullptr && nativeWindowToAttachTo == nullptr)
            ModalBoxOwner::Attach (*peer, *this, associated.getComponent());
        return peer;
    }

private:
    void attach()
    {
        // The base put the box on the desktop before this class existed.
        if (auto* peer = this->getPeer())
            ModalBoxOwner::Attach (*peer, *this, associated.getComponent());
    }

    juce::Component::SafePointer<juce::Component> associated;
};
