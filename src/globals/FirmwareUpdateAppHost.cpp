// Calls the framework's windowing code (the confirmation box), like
// MyGlobalsClsGui.cpp.
#include "globals/FirmwareUpdateAppHost.h"

#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace
{
constexpr int answerPollMs = 100;

bool messageLoopGone()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->hasStopMessageBeenSent();
}

/** The operator's answer, shared by the waiting thread and the box, either
    of which may be gone first. */
struct Answer
{
    juce::WaitableEvent done;
    std::atomic<bool> ok { false };
};
} // namespace

MachineStateCls& FirmwareUpdateAppHost::GetMachineState()
{
    return globals.machineState;
}

void FirmwareUpdateAppHost::SetProgress (double fraction)
{
    globals.SetProgress (fraction);
}

bool FirmwareUpdateAppHost::Confirm (const juce::String& title, const juce::String& message,
                                     const std::function<bool()>& shouldStop)
{
    auto answer = std::make_shared<Answer>();
    const bool posted = juce::MessageManager::callAsync ([answer, title, message]
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, title, message,
                                            Corvantix::Translate ("OK"), Corvantix::Translate ("Cancel"), nullptr,
                                            juce::ModalCallbackFunction::create ([answer] (int result)
                                            {
                                                answer->ok = result != 0;
                                                answer->done.signal();
                                            }));
    });
    if (! posted)
        return false;
    // The operator decides how long this takes; the wait ends early only when
    // the update must stop or the box can no longer be answered.
    while (! answer->done.wait (answerPollMs))
        if (shouldStop() || messageLoopGone())
            return false;
    return answer->ok.load();
}

void FirmwareUpdateAppHost::PostToMessageThread (std::function<void()> call)
{
    if (! juce::MessageManager::callAsync (std::move (call)))
        Corvantix::GetAppServices().LogAddLine ("Firmware update: the message loop has stopped; the end of the update was not shown", true);
}
