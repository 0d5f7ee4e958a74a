// MotionEngineCls: the operator dialogs as the engine keeps them: what is
// shown, the repeat count of the alert, the custom dialog's values, and what
// the operator's answer does to the run.

#include "engine/MotionEngineCls.h"

#include "core/TextEncoding.h"
#include "settings/SettingsStruct.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/state/ModalStateCls.h"

namespace
{
    /** The pictures compiled into the program, named by a picture item's caption. */
    constexpr const char* builtInPictures[] = {
        "data::MeasureCornerInside", "data::MeasureCornerOutside", "data::MeasureHole",
        "data::MeasureProtrusion", "data::MeasureProtrusion4", "data::MeasureSlot",
        "data::MeasureTab", "data::MeasureTab4", "data::MeasureAxis", "data::MeasureAngle",
        "data::MeasureSurfaceHeight", "data::MeasureSurfaceAngle", "data::MeasureSurface"
    };

    /** The parameters a custom dialog edits, those of one runner. */
    class RunnerParameters : public Interpreter::DlgDataCls::ParameterAccess
    {
    public:
        RunnerParameters (Interpreter::InterpreterCls& r, const SettingsStruct& s) : runner (r), settings (s) {}

        // NaN stands for "no table to ask", so a missing modal state is not mistaken for a
        // parameter that holds 0.
        double GetGlobal (const std::string& name) override
        {
            auto* m = runner.GetModalState();
            return m != nullptr ? m->parameters.GetValue (name, true, true, -1) : std::numeric_limits<double>::quiet_NaN();
        }
        // Without a modal state the value is dropped silently; the caller gets no sign of it.
        void SetGlobal (const std::string& name, double value) override
        {
            if (auto* m = runner.GetModalState())
                m->parameters.SetValue (name, true, true, value, -1, 1, 0, 0);
        }
        double GetLocal (const std::string& name) override
        {
            auto* t = runner.GetParameterTable (false);
            return t != nullptr ? t->GetValue (name, true, true, -1) : std::numeric_limits<double>::quiet_NaN();
        }
        void SetLocal (const std::string& name, double value) override
        {
            if (auto* t = runner.GetParameterTable (false))
                t->SetValue (name, true, true, value, -1, 1, 0, 0);
        }
        double GetStored (const std::string& key) override
        {
            auto* m = runner.GetModalState();
            return m != nullptr ? m->GetStoredValue (key) : std::numeric_limits<double>::quiet_NaN();
        }
        void SetStored (const std::string& key, double value) override
        {
            if (auto* m = runner.GetModalState())
                m->SetStoredValue (key, value);
        }
        bool ProgramUnitsInch() override
        {
            auto* m = runner.GetModalState();
            return m != nullptr && m->units == Interpreter::unitsInches;
        }
        bool DisplayUnitsInch() override { return settings.units == 1; }

    private:
        // Both are references, so an object of this class must not outlive the runner; the methods
        // below create it on the stack for the length of one call.
        Interpreter::InterpreterCls& runner;
        const SettingsStruct& settings;
    };

    // Compares without regard to case but answers the table's own spelling: "DATA::measurehole"
    // gives "data::MeasureHole". An empty answer tells ShowDialogWnd to look for a picture file
    // instead.
    juce::String builtInPictureFor (const juce::String& caption)
    {
        for (const char* name : builtInPictures)
            if (caption.equalsIgnoreCase (name))
                return name;
        return {};
    }
}

// One flag covers both dialogs, so closing one while the other is open leaves it set. The callers
// hold dialogLock, which keeps the two booleans and the flag in step.
void MotionEngineCls::updateDialogShown()
{
    control.SetDialogShown (alertOpen || customOpen);
}

// Keeps at most one alert open: a further call changes the text of the open one instead of
// stacking a second. The same message three times in a row reads "A", "A (2)", "A (3)".
void MotionEngineCls::ShowDialogAlert (MotionEngineDialogs::Icon icon, const juce::String& title,
                                       const juce::String& message)
{
    // Loaded once, so the null test and the calls below work on the same pointer even if the
    // member changes meanwhile.
    auto* d = dialogs.load();
    if (d == nullptr)
    {
        // Without dialogs (tools, tests) the text still reaches the log.
        Corvantix::GetAppServices().LogAddLine ("|!" + (title.isNotEmpty() ? title + ": " : juce::String()) + message, true);
        return;
    }

    const juce::ScopedLock sl (dialogLock);
    if (alertOpen)
    {
        // alertMessage holds the bare text, never the counter, so a third identical message still
        // matches after "(2)" has been shown.
        if (message != alertMessage)
        {
            alertMessage = message;
            d->UpdateAlert (message);
        }
        else
        {
            ++alertRepeat;
            d->UpdateAlert (message + " (" + juce::String (alertRepeat) + ")");
        }
        // An alert left open by a run that has ended holds the run that shows
        // something in it now, as a new one would.
        control.SetDialogShown (true);
        return;
    }
    // Set while dialogLock is held: an AlertClosed from another thread waits for the lock and then
    // finds the alert open.
    alertOpen = true;
    alertMessage = message;
    alertRepeat = 1;
    // Handed to the dialogs before it counts as shown: whoever sees the flag
    // and presses a button finds the alert there to close.
    d->ShowAlert (icon, title, message);
    updateDialogShown();
}

// A second or late report finds alertOpen false and does nothing, so it can neither cancel a run
// nor wake the engine.
void MotionEngineCls::AlertClosed (bool ok)
{
    {
        const juce::ScopedLock sl (dialogLock);
        if (! alertOpen)
            return;
        alertOpen = false;
        updateDialogShown();
    }
    // Comes before the signal, so the thread that wakes up already finds the end request.
    if (! ok)
        dialogCancelled();
    // The run waiting for the operator goes on at once.
    wake.signal();
    startRefreshTimer();
}

// Serves both dialogs: AlertClosed calls it directly, the custom dialog through applyCustomResult.
void MotionEngineCls::dialogCancelled()
{
    // Escape or Cancel ends a run like a stop request; with no run there is
    // nothing to end.
    const int32_t s = control.GetState();
    if (s != MotionControlBlock::stateJogging && s != MotionControlBlock::stateRunning)
        return;
    endRequested.store (true);
    // Cancelling a run that is not top level ends it without raising runStopScript.
    if (isTopLevel())
        runStopScript.store (true);
    planner.SetState (MotionInterp::stateEnd);
}

// Builds a display copy of the runner's dialog, keeps the definition for the answer, and returns
// without waiting. The answer arrives in CustomDialogClosed and reaches the parameters in
// applyCustomResult.
void MotionEngineCls::ShowDialogWnd()
{
    Interpreter::InterpreterCls* runner = currentInterpreter.load();
    if (runner == nullptr)
        return;

    // A copy: the initial values written into its items below do not change the runner's own
    // definition.
    Interpreter::DlgDataCls::Definition def = runner->GetDlgData().GetDefinition();
    RunnerParameters access (*runner, settings);

    MotionEngineDialogs::CustomDialog dialog;
    dialog.title = Corvantix::StdToJuceString (def.title);
    dialog.options = def.options;
    dialog.width = def.width;
    dialog.height = def.height;
    dialog.buttonWidth = def.buttonWidth;
    dialog.buttonHeight = def.buttonHeight;

    for (auto& item : def.items)
    {
        MotionEngineDialogs::CustomItem shown;
        // The first part of the label is the caption, the rest are the choices: the parts "Tool",
        // "1", "2" give the caption "Tool" and two choices.
        const auto parts = Interpreter::DlgDataCls::SplitLabel (item.label);
        shown.caption = parts.empty() ? juce::String() : Corvantix::StdToJuceString (parts.front());
        for (size_t k = 1; k < parts.size(); ++k)
            shown.choices.add (Corvantix::StdToJuceString (parts[k]));
        shown.decimals = item.decimals;
        shown.minimum = item.min;
        shown.maximum = item.max;
        shown.x = item.x;
        shown.y = item.y;
        shown.width = item.w;
        shown.height = item.h;
        shown.colour = item.colour;

        switch (item.type)
        {
            case Interpreter::dlgLabel:
                shown.kind = MotionEngineDialogs::CustomItem::kindLabel;
                break;
            case Interpreter::dlgImage:
                shown.kind = MotionEngineDialogs::CustomItem::kindPicture;
                shown.builtInPicture = builtInPictureFor (shown.caption);
                if (shown.builtInPicture.isEmpty())
                {
                    // "./" means beside the file named by item.path: "./pic.png" with the path
                    // "/jobs/part.nc" gives "/jobs/pic.png". Without a path, or without that
                    // prefix, the caption is looked up through ProfileFile.
                    if (shown.caption.startsWith ("./") && ! item.path.empty())
                        shown.pictureFile = juce::File (juce::String (item.path.c_str())).getSiblingFile (shown.caption.substring (2));
                    else
                        shown.pictureFile = ProfileFile (shown.caption);
                }
                break;
            case Interpreter::dlgCheckbox:
                shown.kind = MotionEngineDialogs::CustomItem::kindChoice;
                // Stored twice: shown.value is what the dialog displays, item.value goes into def,
                // from which the branch without dialogs takes its values.
                item.value = shown.value = Interpreter::DlgDataCls::InitialValue (def.title, item, access);
                break;
            default:
                shown.kind = MotionEngineDialogs::CustomItem::kindInput;
                item.value = shown.value = Interpreter::DlgDataCls::InitialValue (def.title, item, access);
                break;
        }
        dialog.items.push_back (shown);
    }

    auto* d = dialogs.load();
    {
        const juce::ScopedLock sl (dialogLock);
        // A custom dialog still open keeps its definition and runner; the new request is dropped,
        // as overwriting them would apply the operator's answer to the wrong items.
        if (customOpen)
            return;
        customShown = def;
        customRunner = runner;
        if (d != nullptr)
        {
            customOpen = true;
            // CustomDialogClosed refuses an answer while this is set, so it must be false before
            // the dialog appears.
            customResultReady = false;
            updateDialogShown();
        }
    }

    if (d != nullptr)
    {
        // Called outside the lock, but after the state is complete, so an answer that comes back
        // at once is accepted.
        d->ShowCustom (dialog);
        return;
    }

    // Without dialogs the values stand as settled, as if confirmed unchanged.
    std::vector<double> values;
    // Labels and pictures add a value too, because applyCustomResult pairs values with items by
    // index.
    for (const auto& item : def.items)
        values.push_back (item.value);
    {
        const juce::ScopedLock sl (dialogLock);
        customOpen = true;
        customResultReady = true;
        customResultOk = true;
        customResultValues = values;
        updateDialogShown();
    }
    applyCustomResult();
}

// Only the first answer counts; a later one, or one for a dialog closed meanwhile, is ignored.
void MotionEngineCls::CustomDialogClosed (bool ok, const std::vector<double>& values)
{
    // The values are applied on the engine thread, which owns the runner's
    // parameters; the dialog counts as shown until then.
    const juce::ScopedLock sl (dialogLock);
    if (! customOpen || customResultReady)
        return;
    customResultReady = true;
    customResultOk = ok;
    customResultValues = values;
    wake.signal();
}

// Takes the answer and its context out under the lock and works on them outside it. With no answer
// ready it returns at once, so it may be called at any time.
void MotionEngineCls::applyCustomResult()
{
    bool ok = false;
    std::vector<double> values;
    Interpreter::DlgDataCls::Definition def;
    Interpreter::InterpreterCls* runner = nullptr;
    {
        const juce::ScopedLock sl (dialogLock);
        if (! customResultReady)
            return;
        customResultReady = false;
        customOpen = false;
        ok = customResultOk;
        values.swap (customResultValues);
        def = customShown;
        runner = customRunner;
        customRunner = nullptr;
        updateDialogShown();
    }

    if (! ok)
    {
        dialogCancelled();
        return;
    }
    // The run may have changed while the dialog was open. The stored pointer is only compared here
    // and used only if it is still the current runner; otherwise the values are dropped.
    if (runner == nullptr || runner != currentInterpreter.load())
        return;

    RunnerParameters access (*runner, settings);
    // Stops at the shorter list: four items with three values leave the fourth item unconfirmed.
    for (size_t i = 0; i < def.items.size() && i < values.size(); ++i)
    {
        auto& item = def.items[i];
        // Skipped without shifting the index, since these items have a place in values but nothing
        // to store.
        if (item.type == Interpreter::dlgLabel || item.type == Interpreter::dlgImage)
            continue;
        Interpreter::DlgDataCls::Confirm (def.title, item, values[i], access);
    }
}

// Discards an answer not yet applied. The flags are cleared before CloseAll, so a close reported
// as a result of it is not taken for the operator's Cancel.
void MotionEngineCls::closeDialogs()
{
    bool any = false;
    {
        const juce::ScopedLock sl (dialogLock);
        any = alertOpen || customOpen;
        alertOpen = customOpen = customResultReady = false;
        customRunner = nullptr;
        updateDialogShown();
    }
    if (any)
        if (auto* d = dialogs.load())
            d->CloseAll();
}

// Leaves alertOpen alone, so an open alert stays on screen and can still be closed by the
// operator.
void MotionEngineCls::closeCustomDialog()
{
    bool any = false;
    {
        const juce::ScopedLock sl (dialogLock);
        any = customOpen;
        customOpen = customResultReady = false;
        customRunner = nullptr;
        // Nothing waits any more: an alert still open is only read.
        control.SetDialogShown (false);
    }
    if (any)
        if (auto* d = dialogs.load())
            d->CloseCustom();
}

void MotionEngineCls::SendDialogButtonsASync (bool ok, bool cancel, juce::WaitableEvent* event)
{
    if (auto* d = dialogs.load())
    {
        d->PressButtons (ok, cancel, event);
        return;
    }
    // Nobody will press anything, so the event is signalled here to keep its waiter from hanging.
    if (event != nullptr)
        event->signal();
}
