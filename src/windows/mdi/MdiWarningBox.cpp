/*
 * Builds a one-button alert box whose key listener works on the given commands object, and counts
 * it in openMessageBoxes from just before it turns modal until its modal callback runs.
 */
#include "windows/mdi/MdiWarningBox.h"

#include "globals/MyGlobalsCls.h"
#include "panels/SafetyKeys.h"

class MdiWarningBox::Keys : public SafetyKeys
{
public:
    using SafetyKeys::SafetyKeys;
};

MdiWarningBox::MdiWarningBox (CommandsCls* commands, const juce::String& title, const juce::String& message)
    : OwnedModalBox<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon),
      keys (std::make_unique<Keys> (commands)),
      messageText (message)
{
    // The name is the title the box shows; the id finds it.
    setComponentID ("MdiWarning");
    addButton (MyGlobals.Translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey),
               juce::KeyPress (juce::KeyPress::escapeKey));
    addKeyListener (keys.get());
}

MdiWarningBox::~MdiWarningBox()
{
    // The listener is a member and is destroyed before the base class, so the box must let go of
    // the pointer here first.
    removeKeyListener (keys.get());
}

MdiWarningBox* MdiWarningBox::Show (CommandsCls* commands, const juce::String& title, const juce::String& message)
{
    if (juce::Desktop::getInstance().isHeadless())
    {
        MyGlobals.ShowMessage (2, title, message);
        return nullptr;
    }
    auto* box = new MdiWarningBox (commands, title, message);
    ++openMessageBoxes;
    box->enterModalState (true, juce::ModalCallbackFunction::create ([] (int) {
        // The count is lowered only while it is above zero: 1 becomes 0, and 0 stays 0 instead of
        // turning negative.
        auto n = openMessageBoxes.load();
        while (n > 0 && ! openMessageBoxes.compare_exchange_weak (n, n - 1))
        {
        }
    }), true);
    return box;
}
