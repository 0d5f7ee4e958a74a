#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

/** The motion engine's two operator dialogs as the engine sees them: an alert
    for errors and message comments, and the custom dialog a program builds
    with its dialog comments. The engine decides what is shown (texts, repeat
    counts, settled values) and what a result means; an implementation only
    shows it and reports how the operator closed it. The program's
    implementation shows framework dialogs on the message thread (a file of the
    shell); tests press OK or Cancel from another thread.

    Every call returns at once; an implementation posts to its own thread and
    reports through the Listener, from any thread, exactly once per dialog it
    showed (also when it was closed by CloseAll). */
class MotionEngineDialogs
{
public:
    enum Icon : int32_t
    {
        iconWarning = 0,
        iconInformation = 1
    };

    /** One item of the custom dialog, with its value settled by the engine. */
    struct CustomItem
    {
        enum Kind : int32_t
        {
            kindInput = 0,
            kindLabel = 1,
            kindChoice = 2,
            kindPicture = 3
        };

        int32_t kind = kindInput;
        juce::String caption;
        juce::StringArray choices;      ///< the choices of a choice item
        double value = 0.0;             ///< the selected choice of a choice item
        int32_t decimals = 3;
        double minimum = 0.0, maximum = 0.0;
        int32_t x = 0, y = 0, width = 0, height = 0;   ///< pixels; negative: laid out automatically
        int32_t colour = 0;             ///< ARGB, 0 the default
        juce::String builtInPicture;    ///< name of a picture compiled into the program, or empty
        juce::File pictureFile;         ///< a picture file otherwise
    };

    struct CustomDialog
    {
        juce::String title;
        int32_t options = 0;            ///< bit 0: no Cancel button
        int32_t width = 0, height = 0, buttonWidth = 70, buttonHeight = 26;
        std::vector<CustomItem> items;
    };

    /** How a dialog ended, reported by the implementation. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** ok: closed with OK or Return; false for Escape, Cancel or CloseAll. */
        virtual void AlertClosed (bool ok) = 0;
        /** values: one entered value per item, in item order (labels and
            pictures included, their values ignored). */
        virtual void CustomDialogClosed (bool ok, const std::vector<double>& values) = 0;
    };

    virtual ~MotionEngineDialogs() = default;

    virtual void SetListener (Listener* listener) = 0;
    /** Opens the alert with title and text. */
    virtual void ShowAlert (Icon icon, const juce::String& title, const juce::String& text) = 0;
    /** Replaces the text of the open alert. */
    virtual void UpdateAlert (const juce::String& text) = 0;
    virtual void ShowCustom (const CustomDialog& dialog) = 0;
    /** Presses OK or Cancel on the open dialog (the custom one first), then
        signals done when given; both clear only signals. */
    virtual void PressButtons (bool ok, bool cancel, juce::WaitableEvent* done) = 0;
    /** Closes whatever is open, as Cancel. */
    virtual void CloseAll() = 0;
    /** Closes the custom dialog, when one is open, as Cancel; an open alert stays. */
    virtual void CloseCustom() = 0;
};
