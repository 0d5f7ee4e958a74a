/*
 * Shows the motion engine's alert and custom dialog as modal windows and reports how they closed.
 * The public methods post a message, and the work on the windows happens when the message thread
 * handles it. Closing a window ends its modal state; the modal callback then collects the result,
 * hands the window over for later deletion and tells the listener. At most one window of each kind
 * is open at a time. Each posted call holds a weak reference to a shared flag and does nothing to
 * this object once the destructor has run.
 */
#include "shell/engine/MotionEngineDialogWindows.h"

#include "core/AppServices.h"
#include "import/image/PictureLoader.h"
#include "shell/keys/BoxKeys.h"
#include "shell/x11/ModalBoxOwner.h"

#include <cmath>

namespace
{
    // Result 0, used when a dialog is closed from the program, differs from both buttons, and only
    // customResultOk counts as confirmed.
    constexpr int customResultOk = 2;
    constexpr int customResultCancel = 1;

    juce::MessageBoxIconType iconType (MotionEngineDialogs::Icon icon)
    {
        return icon == MotionEngineDialogs::iconInformation ? juce::MessageBoxIconType::InfoIcon
                                                            : juce::MessageBoxIconType::WarningIcon;
    }

    /** Emergency Stop, Stop and Pause act by their keys from inside the window
        (its own closing keys stay its own). */
    void letSafetyKeysThrough (juce::Component& window)
    {
        if (auto* keys = BoxKeys::GetSafetyListener())
            window.addKeyListener (keys);
    }

    /** The name of the field that shows item k. */
    juce::String fieldName (size_t k) { return "item" + juce::String ((int) k); }

    /** A modal window that lets the given components take mouse events. */
    template <typename Window>
    class PassingWindow : public Window
    {
    public:
        // The test is copied, so a window keeps the one that was set when it opened.
        template <typename... Args>
        PassingWindow (const MotionEngineDialogWindows::PassThrough& test, Args&&... args)
            : Window (std::forward<Args> (args)...), passes (test)
        {
        }

        bool canModalEventBeSentToComponent (const juce::Component* target) override
        {
            // The test can only widen what the base window allows; an empty test leaves the base
            // rule alone.
            return (passes && passes (target)) || Window::canModalEventBeSentToComponent (target);
        }

    private:
        MotionEngineDialogWindows::PassThrough passes;
    };

    /** A choice item's list: a choice with one text is a check box named by
        it (0 off, 1 on), and so is one without texts; the value of a list of
        several texts counts them from 1. */
    struct ChoiceList
    {
        juce::String caption;
        juce::StringArray entries;
        int firstValue = 0;
    };

    // Used both when the dialog is filled and when it is read, so that value and list position are
    // converted with the same firstValue. With three texts, value 2 is position 1; for Off/On,
    // value 1 is position 1.
    ChoiceList choiceList (const MotionEngineDialogs::CustomItem& item)
    {
        ChoiceList list;
        list.caption = item.caption;
        if (item.choices.size() > 1)
        {
            list.entries = item.choices;
            list.firstValue = 1;
            return list;
        }
        if (item.choices.size() == 1)
            list.caption = item.caption.isNotEmpty() ? item.caption + " " + item.choices[0] : item.choices[0];
        list.entries = { Corvantix::Translate ("Off"), Corvantix::Translate ("On") };
        return list;
    }
}

MotionEngineDialogWindows::MotionEngineDialogWindows()
    : alive (std::make_shared<bool> (true))
{
}

MotionEngineDialogWindows::~MotionEngineDialogWindows()
{
    *alive = false;
}

void MotionEngineDialogWindows::SetListener (Listener* newListener)
{
    listener.store (newListener);
}

//==============================================================================
// Posting to the message thread

void MotionEngineDialogWindows::ShowAlert (Icon icon, const juce::String& title, const juce::String& text)
{
    // The call may run after this object is gone, so the flag is checked before any member is
    // touched. The texts are captured by value because the caller may have returned by then.
    std::weak_ptr<bool> guard = alive;
    juce::MessageManager::callAsync ([this, guard, icon, title, text]
    {
        if (auto a = guard.lock(); a && *a)
            showAlertNow (icon, title, text);
    });
}

void MotionEngineDialogWindows::UpdateAlert (const juce::String& text)
{
    std::weak_ptr<bool> guard = alive;
    juce::MessageManager::callAsync ([this, guard, text]
    {
        // The alert may have closed between the request and this moment, so it is tested here and
        // not when posting.
        if (auto a = guard.lock(); a && *a && alert != nullptr)
            alert->SetMessageText (text);
    });
}

void MotionEngineDialogWindows::ShowCustom (const CustomDialog& dialog)
{
    std::weak_ptr<bool> guard = alive;
    juce::MessageManager::callAsync ([this, guard, dialog]
    {
        if (auto a = guard.lock(); a && *a)
            showCustomNow (dialog);
    });
}

void MotionEngineDialogWindows::PressButtons (bool ok, bool cancel, juce::WaitableEvent* done)
{
    std::weak_ptr<bool> guard = alive;
    juce::MessageManager::callAsync ([this, guard, ok, cancel, done]
    {
        // The event is signalled even if no window is open or this object is gone, otherwise a
        // waiting caller would hang. The event must therefore live until this call has run. The
        // signal says that the press was made, not that the listener has heard the result.
        if (auto a = guard.lock(); a && *a)
            pressNow (ok, cancel);
        if (done != nullptr)
            done->signal();
    });
}

void MotionEngineDialogWindows::CloseAll()
{
    std::weak_ptr<bool> guard = alive;
    juce::MessageManager::callAsync ([this, guard]
    {
        if (auto a = guard.lock(); ! a || ! *a)
            return;
        // Both windows end through their usual modal callbacks, so the listener gets a
        // not-confirmed answer for each one.
        if (custom != nullptr)
            custom->exitModalState (0);
        if (alert != nullptr)
            alert->exitModalState (MotionEngineDlg::resultEscape);
    });
}

void MotionEngineDialogWindows::CloseCustom()
{
    std::weak_ptr<bool> guard = alive;
    juce::MessageManager::callAsync ([this, guard]
    {
        if (auto a = guard.lock(); a && *a && custom != nullptr)
            custom->exitModalState (0);
    });
}

//==============================================================================
// On the message thread

void MotionEngineDialogWindows::showAlertNow (Icon icon, const juce::String& title, const juce::String& text)
{
    // A repeated alert replaces only the text; the open window keeps its title and icon.
    if (alert != nullptr)
    {
        alert->SetMessageText (text);
        return;
    }
    alert = std::make_unique<PassingWindow<MotionEngineDlg>> (passThrough, title, text, iconType (icon));
    letSafetyKeysThrough (*alert);
    std::weak_ptr<bool> guard = alive;
    // The last argument, false, leaves deletion to the owning pointer; the framework would
    // otherwise delete the window a second time.
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([this, guard] (int result)
    {
        if (auto a = guard.lock(); a && *a)
            alertFinished (result);
    }), false);
}

void MotionEngineDialogWindows::alertFinished (int result)
{
    // The window is deleted after the modal callback has returned.
    juce::MessageManager::callAsync ([doomed = std::shared_ptr<MotionEngineDlg> (alert.release())] {});
    // The member is already empty here, so a following ShowAlert opens a new window. The pointer
    // is loaded once, so the test and the call use the same listener.
    if (auto* l = listener.load())
        l->AlertClosed (result == MotionEngineDlg::resultOk);
}

void MotionEngineDialogWindows::showCustomNow (const CustomDialog& dialog)
{
    // A request made while a custom dialog is open is dropped, and the open one keeps its fields.
    if (custom != nullptr)
        return;
    // The copy is needed at closing time, when kinds, ranges and default values are looked up
    // again.
    customShown = dialog;
    custom = std::make_unique<PassingWindow<OwnedModalBox<juce::AlertWindow>>> (passThrough, dialog.title, juce::String(),
                                                                 juce::MessageBoxIconType::NoIcon);

    // Fields are named by their position among all items, labels included, so customFinished finds
    // them under the same k.
    for (size_t k = 0; k < dialog.items.size(); ++k)
    {
        const CustomItem& item = dialog.items[k];
        switch (item.kind)
        {
            case CustomItem::kindLabel:
                custom->addTextBlock (item.caption);
                break;
            case CustomItem::kindChoice:
            {
                const ChoiceList list = choiceList (item);
                custom->addComboBox (fieldName (k), list.entries, list.caption);
                // The value is rounded and shifted to a position counted from 0: 2.0 in a list
                // counted from 1 selects the second entry.
                if (auto* box = custom->getComboBoxComponent (fieldName (k)))
                    box->setSelectedItemIndex ((int) std::lround (item.value) - list.firstValue, juce::dontSendNotification);
                break;
            }
            case CustomItem::kindPicture:
            {
                // A picture that cannot be read shows as an empty picture.
                juce::Image image;
                if (item.pictureFile.existsAsFile())
                    image = ImgMath::PictureLoader::Load (item.pictureFile);
                auto view = std::make_unique<juce::ImageComponent> (fieldName (k));
                view->setImage (image);
                // A width or height of 0 or less falls back to 200 or 120.
                view->setSize (item.width > 0 ? item.width : 200, item.height > 0 ? item.height : 120);
                custom->addCustomComponent (view.get());
                customParts.push_back (std::move (view));
                break;
            }
            default:
            {
                // The proposal is shown as OK would confirm it, within the item's range.
                const double proposed = item.minimum <= item.maximum ? juce::jlimit (item.minimum, item.maximum, item.value)
                                                                     : item.value;
                custom->addTextEditor (fieldName (k), juce::String (proposed, item.decimals), item.caption);
                break;
            }
        }
    }

    custom->addButton (Corvantix::Translate ("OK"), customResultOk, juce::KeyPress (juce::KeyPress::returnKey));
    // The lowest bit of the options leaves out Cancel, so options 1 and 3 give OK alone.
    if ((dialog.options & 1) == 0)
        custom->addButton (Corvantix::Translate ("Cancel"), customResultCancel, juce::KeyPress (juce::KeyPress::escapeKey));
    letSafetyKeysThrough (*custom);

    std::weak_ptr<bool> guard = alive;
    custom->enterModalState (true, juce::ModalCallbackFunction::create ([this, guard] (int result)
    {
        if (auto a = guard.lock(); a && *a)
            customFinished (result);
    }), false);
}

void MotionEngineDialogWindows::customFinished (int result)
{
    // Gets one value for each item in the items' order. Labels and pictures pass their own value
    // through, so positions in the list match those in the dialog.
    std::vector<double> values;
    for (size_t k = 0; k < customShown.items.size(); ++k)
    {
        const CustomItem& item = customShown.items[k];
        double v = item.value;
        if (item.kind == CustomItem::kindChoice)
        {
            // Without a selection the item's own value stays.
            if (auto* box = custom->getComboBoxComponent (fieldName (k)); box != nullptr && box->getSelectedItemIndex() >= 0)
                v = box->getSelectedItemIndex() + choiceList (item).firstValue;
        }
        else if (item.kind == CustomItem::kindInput)
        {
            const juce::String text = custom->getTextEditorContents (fieldName (k)).trim();
            // An empty field returns the proposed value, and text that does not begin with a
            // number reads as 0. The limits apply afterwards: with a range of 5 to 10, "12" gives
            // 10 and "abc" gives 5. A minimum above the maximum means no limits.
            v = text.isNotEmpty() ? text.getDoubleValue() : item.value;
            if (item.minimum <= item.maximum)
                v = juce::jlimit (item.minimum, item.maximum, v);
        }
        values.push_back (v);
    }

    // The custom components belong to the window; both go after the callback.
    auto parts = std::make_shared<std::vector<std::unique_ptr<juce::Component>>> (std::move (customParts));
    customParts.clear();
    // Shared pointers are used because the posted function must be copyable. The empty body is
    // enough: the window and its pictures go when the function object is destroyed.
    juce::MessageManager::callAsync ([doomed = std::shared_ptr<juce::AlertWindow> (custom.release()), parts] {});
    if (auto* l = listener.load())
        l->CustomDialogClosed (result == customResultOk, values);
}

// The custom dialog is answered before the alert, and only one window per call. Cancel wins when
// both flags are set.
void MotionEngineDialogWindows::pressNow (bool ok, bool cancel)
{
    if (! ok && ! cancel)
        return;
    if (custom != nullptr)
    {
        custom->exitModalState (cancel ? customResultCancel : customResultOk);
        return;
    }
    if (alert != nullptr)
    {
        if (cancel)
            alert->PressEscape();
        else
            alert->exitModalState (MotionEngineDlg::resultOk);
    }
}
