// The parts of MyGlobalsCls that call the framework's windowing code: message
// boxes and the default typeface name. Kept apart so that the logic files and
// MyGlobalsCls.h stay free of the GUI modules.
#include "globals/MyGlobalsCls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
juce::MessageBoxIconType iconOf (int icon)
{
    switch (icon)
    {
        case 1:  return juce::MessageBoxIconType::QuestionIcon;
        case 2:  return juce::MessageBoxIconType::WarningIcon;
        case 3:  return juce::MessageBoxIconType::InfoIcon;
        default: return juce::MessageBoxIconType::NoIcon;
    }
}

/** The button text, in the operator's language. */
juce::String okText()
{
    return Corvantix::Translate ("OK");
}

void decrementOpenBoxes()
{
    auto n = openMessageBoxes.load();
    while (n > 0 && ! openMessageBoxes.compare_exchange_weak (n, n - 1))
    {
    }
}

bool messageLoopGone()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->hasStopMessageBeenSent();
}

/** Closing callback of a box shown from another thread: signals the caller's
    event, then counts the box as closed. */
void onMessageBoxClosed (int /*result*/, juce::WaitableEvent* done)
{
    if (done != nullptr)
        done->signal();
    decrementOpenBoxes();
}

/** A run without a display (no X server, or one that cannot be reached)
    cannot lay out a window. Message thread. */
bool noDisplay()
{
    return juce::Desktop::getInstance().isHeadless();
}

/** Where a box goes when there is no display: a warning line in the log and
    the same line on standard error, so that the text still reaches someone. */
void writeInsteadOfBox (const juce::String& title, const juce::String& text)
{
    const auto line = (title.isNotEmpty() ? title + ": " : juce::String()) + text.replace ("\n", " ");
    MyGlobals.LogAddLine ("|!" + line, true);
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}

/** Posts a box to the message thread; false when there is no message loop to show it. */
bool postBox (int icon, const juce::String& title, const juce::String& text, juce::WaitableEvent* done)
{
    return juce::MessageManager::callAsync ([icon, title, text, done]
    {
        if (noDisplay())
        {
            writeInsteadOfBox (title, text);
            onMessageBoxClosed (0, done);
            return;
        }
        juce::AlertWindow::showMessageBoxAsync (iconOf (icon), title, text, okText(), nullptr,
            juce::ModalCallbackFunction::create ([done] (int result) { onMessageBoxClosed (result, done); }));
    });
}

/** Waits for a box shown on the message thread to close. The operator decides
    how long that takes, so there is no time limit; the wait ends early only
    when the message loop stops, since the box can then never be closed. */
void waitForBox (juce::WaitableEvent& done)
{
    while (! done.wait (100))
        if (messageLoopGone())
            return;
}

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
}

juce::String MyGlobalsCls::DefaultUIFontName()
{
    return juce::Font::getDefaultSansSerifFontName();
}

void MyGlobalsCls::ShowMessage (int icon, const juce::String& title, const juce::String& text)
{
    ++openMessageBoxes;

    if (onMessageThread())
    {
        if (noDisplay())
            writeInsteadOfBox (title, text);
        else
            juce::AlertWindow::showMessageBox (iconOf (icon), title, text, okText());
        decrementOpenBoxes();
        return;
    }

    juce::WaitableEvent done;
    if (! postBox (icon, title, text, &done))
    {
        decrementOpenBoxes();
        return;
    }
    waitForBox (done);
}

void MyGlobalsCls::ShowMessageTranslated (int icon, const juce::String& title, const juce::String& text)
{
    ShowMessage (icon, Corvantix::Translate (title), Corvantix::Translate (text));
}

void MyGlobalsCls::ShowMessageAsync (int icon, const juce::String& title, const juce::String& text,
                                     juce::WaitableEvent* done)
{
    if (onMessageThread())
    {
        ShowMessage (icon, title, text);
        return;
    }

    ++openMessageBoxes;
    if (! postBox (icon, title, text, done))
    {
        decrementOpenBoxes();
        if (done != nullptr)
            done->signal();  // no box will ever close it
        return;
    }

    if (done != nullptr)
        waitForBox (*done);
}

void MyGlobalsCls::PostMessageBox (int icon, const juce::String& title, const juce::String& text)
{
    ++openMessageBoxes;
    if (! postBox (icon, title, text, nullptr))
        decrementOpenBoxes();
}
