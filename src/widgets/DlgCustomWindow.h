#pragma once

#include "widgets/Comp_DlgCustom.h"

#include <functional>
#include <memory>
#include <vector>

class MyDocumentWindow;

/** Shows a custom dialog in a dialog window of the program and reports, once,
    how it ended: the dialog's result (2 OK, 1 Cancel, Escape or the window's
    close button, 3 another button) and its values, one per item in item order
    (NaN for labels and pictures).

    The dialog is fitted to its content and wrapped in a Form_Comp that does
    not own it, inside a MyDocumentWindow named after its title; the window is
    made visible and enters the modal state without a nested message loop, so
    the message thread keeps running. This serves callers that wait on another
    thread (the motion engine posts here and waits for its listener) as well as
    callers on the message thread. Press presses OK or Cancel as the operator
    would, from the message thread (others post it there).

    Destroying the object while the dialog is open closes it as Cancel and
    reports that. Message thread only. */
class DlgCustomWindow
{
public:
    using Finished = std::function<void (int result, const std::vector<double>& values)>;

    /** Shows the dialog at once. */
    DlgCustomWindow (std::unique_ptr<Comp_DlgCustom> dialog, Finished onFinished);
    ~DlgCustomWindow();

    bool IsOpen() const noexcept;
    /** OK (its handler runs and the window closes with 2) or Cancel (1); nothing when closed. */
    void Press (bool ok);

    Comp_DlgCustom& GetDialog() noexcept { return *dialog; }
    /** Hands the dialog back once the window has closed (so that it can be
        shown again); null while it is open. The object then reports nothing more. */
    std::unique_ptr<Comp_DlgCustom> ReleaseDialog();
    /** The window while it is open, else null. */
    MyDocumentWindow* GetWindow() const noexcept;

    /** The values of every item, in item order. */
    static std::vector<double> ValuesOf (const Comp_DlgCustom& dialog);

private:
    struct State;

    std::unique_ptr<Comp_DlgCustom> dialog;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (DlgCustomWindow)
};
