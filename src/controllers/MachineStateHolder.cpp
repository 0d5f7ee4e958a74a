// The controller holder of MachineStateCls: installing, connecting and
// releasing the controller, the settings record it is made with and what it
// found out for the settings, and the forwarders through which every call
// reaches it.

#include "controllers/ControllerDummy.h"
#include "controllers/ControllerSim.h"
#include "controllers/MachineStateCls.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

namespace
{
/** The simulator's position and backlash take-up into a settings record. */
void copySimPosition (const double* position, const double* backlash, SettingsStruct& to) noexcept
{
    for (int i = 0; i < 9; ++i)
    {
        to.simPosition[i] = position[i];
        to.simBacklash[i] = backlash[i];
    }
}
} // namespace

void MachineStateCls::deleteControllerLocked()
{
    if (auto* c = controller.exchange (nullptr))
    {
        c->Close();
        c->SetEStopRequestBox (nullptr);
        c->SetControlBlock (nullptr);
        delete c;
        // A simulator leaves its position in its record as it closes.
        publishSimPositionLocked();
    }
}

void MachineStateCls::adoptSettingsLocked()
{
    if (appliedSettings == nullptr)
        return;
    // The simulator that has just closed left its position in the record it
    // was made with; the next one starts there, as after a restart.
    if (simPositionKept && controllerSettings != nullptr)
        copySimPosition (controllerSettings->simPosition, controllerSettings->simBacklash, *appliedSettings);
    controllerSettings = std::move (appliedSettings);
}

void MachineStateCls::installLocked (std::unique_ptr<ControllerCls> c)
{
    jassert (controller.load() == nullptr);
    c->SetEStopRequestBox (&estopRequest);
    c->SetControlBlock (controlBlock.load());
    controller.store (c.release());
    // An idle engine rests as long as its controller lets it: a new one may
    // want polling at once.
    if (auto* b = controlBlock.load())
        b->WakeEngine();
}

void MachineStateCls::installDummyLocked()
{
    deleteControllerLocked();
    MachineStatus.Reset();
    installLocked (std::make_unique<ControllerDummy>());
}

void MachineStateCls::Init()
{
    const juce::ScopedLock sl (lock);
    installDummyLocked();
    // A start: the settings are the first to say where a simulator starts,
    // and nothing has been found out yet.
    simPositionKept = false;
    const juce::SpinLock::ScopedLockType fl (factsLock);
    facts = {};
}

bool MachineStateCls::Connect (int32_t kind, int32_t model, int32_t serial, int32_t ip, int32_t port)
{
    // Held across close, creation, open and the panel rebuild request, so the
    // engine's next controller update finds the new controller in place.
    const juce::ScopedLock sl (lock);
    deleteControllerLocked();
    adoptSettingsLocked();

    bool opened = false;
    if (auto fresh = factory ? factory (kind, model, serial, ip, port) : nullptr)
    {
        // The mailbox is attached before Open, so that a controller waiting for
        // its device during Open can already take an emergency stop.
        fresh->SetEStopRequestBox (&estopRequest);
        fresh->SetControlBlock (controlBlock.load());
        if (fresh->Open())
        {
            {
                const juce::SpinLock::ScopedLockType fl (factsLock);
                facts.firmware = fresh->GetFirmwareVersion();
                facts.serial = fresh->GetSerialNumber();
                facts.identityKnown = true;
            }
            if (dynamic_cast<ControllerSim*> (fresh.get()) != nullptr && controllerSettings != nullptr)
                simPositionKept = true;
            publishSimPositionLocked();
            installLocked (std::move (fresh));
            opened = true;
        }
        else
        {
            fresh->SetEStopRequestBox (nullptr);
            fresh->SetControlBlock (nullptr);
            fresh.reset();
            Disconnect();
        }
    }
    else
    {
        installDummyLocked();
    }

    serviceEStopLocked();
    if (auto* l = connectListener.load())
        l->ControllerConnected();
    return opened;
}

void MachineStateCls::Disconnect()
{
    const juce::ScopedLock sl (lock);
    installDummyLocked();
}

void MachineStateCls::ReleaseController()
{
    const juce::ScopedLock sl (lock);
    deleteControllerLocked();
    // The last position stays for the settings written at the exit; a later
    // start goes by the settings it applies.
    simPositionKept = false;
}

DeviceLinkCls* MachineStateCls::GetDeviceLink()
{
    const juce::ScopedLock sl (lock);
    auto* c = controller.load();
    return c != nullptr ? c->GetDeviceLink() : nullptr;
}

int MachineStateCls::updateController (int minIntervalMs)
{
    const juce::ScopedLock sl (lock);
    serviceEStopLocked();
    auto* c = controller.load();
    const int result = c != nullptr ? c->Update (minIntervalMs) : 0;
    publishSimPositionLocked();
    return result;
}

int MachineStateCls::UpdateController() { return updateController (10); }
int MachineStateCls::UpdateControllerNow() { return updateController (0); }

void MachineStateCls::WaitForBufferSpace (int timeoutMs)
{
    // Under the lock, like a command that waits for the device's buffer: the
    // controller cannot be replaced while its event is waited on.
    {
        const juce::ScopedLock sl (lock);
        auto* c = controller.load();
        if (c != nullptr && c->WaitForBufferSpace (timeoutMs))
            return;
    }
    juce::Thread::sleep (timeoutMs);
}

int MachineStateCls::GetIdleUpdateMs()
{
    static_assert (ControllerCls::idleUpdateSelfReported == MotionMachineCls::idleUpdateUnbounded,
                   "a controller that reports its own changes lets the idle engine sleep until woken");
    const juce::ScopedLock sl (lock);
    auto* c = controller.load();
    return c != nullptr ? c->GetIdleUpdateMs() : 10;
}

bool MachineStateCls::ReportsSourceIndex()
{
    const juce::ScopedLock sl (lock);
    auto* c = controller.load();
    return c != nullptr && c->ReportsSourceIndex();
}

juce::WaitableEvent* MachineStateCls::CreateReplyEvent (uint32_t key)
{
    const juce::ScopedLock sl (lock);
    auto* c = controller.load();
    return c != nullptr ? c->CreateReplyEvent (key) : nullptr;
}

//==============================================================================
// What the controllers found out, for the settings

void MachineStateCls::CopyControllerFacts (SettingsStruct& record)
{
    const juce::SpinLock::ScopedLockType sl (factsLock);
    if (facts.identityKnown)
    {
        record.firmware = facts.firmware;
        record.serial = facts.serial;
    }
    if (facts.simPositionKnown)
        copySimPosition (facts.simPosition, facts.simBacklash, record);
}

bool MachineStateCls::GetLastControllerIdentity (int32_t& firmware, int32_t& serial) const noexcept
{
    const juce::SpinLock::ScopedLockType sl (factsLock);
    firmware = facts.firmware;
    serial = facts.serial;
    return facts.identityKnown;
}

void MachineStateCls::publishSimPositionLocked()
{
    if (! simPositionKept || controllerSettings == nullptr)
        return;
    const SettingsStruct& r = *controllerSettings;
    const juce::SpinLock::ScopedLockType sl (factsLock);
    facts.simPositionKnown = true;
    for (int i = 0; i < 9; ++i)
    {
        facts.simPosition[i] = r.simPosition[i];
        facts.simBacklash[i] = r.simBacklash[i];
    }
}

//==============================================================================
// I/O groups: without the lock (see the header)

int MachineStateCls::GetIOGroupCount()
{
    auto* c = controller.load();
    return c != nullptr && c->IsReady() ? c->GetIOGroupCount() : 0;
}

bool MachineStateCls::GetIOGroupInfo (int groupIndex, IOGroupInfo& info)
{
    auto* c = controller.load();
    return c != nullptr && c->IsReady() && c->GetIOGroup (groupIndex, info);
}

int MachineStateCls::GetIOGroupValues (int groupId, int32_t* states, int32_t* fullScale)
{
    auto* c = controller.load();
    return c != nullptr && c->IsReady() ? c->GetIOGroupState (groupId, states, fullScale) : 0;
}

//==============================================================================
// Software emergency stop

void MachineStateCls::serviceEStopLocked()
{
    if (! estopRequest.IsPending())
        return;
    estopRequest.Deliver ([this] (bool on)
    {
        auto* c = controller.load();
        return c != nullptr && c->IsReady() ? c->SetEStop (on ? 1 : 0) : 0;
    });
}

int MachineStateCls::SetEStop (int32_t on)
{
    // The engine learns of the stop at once through its control block, which is
    // never held for longer than one word takes to change.
    if (auto* block = controlBlock.load())
    {
        if (on != 0)
            block->RequestImmediateStop();
        else
            block->ClearImmediateStop();
    }

    const uint64_t ticket = estopRequest.Post (on != 0);
    const uint32_t start = juce::Time::getMillisecondCounter();

    // The controller lock is only tried, never waited for: a thread that holds
    // it delivers the request itself (the controller in its wait, the holder at
    // its next entry), and this thread takes it over as soon as the lock is free.
    for (;;)
    {
        if (lock.tryEnter())
        {
            serviceEStopLocked();
            lock.exit();
        }

        int result = 0;
        if (estopRequest.WaitDelivered (ticket, 1, result))
            return result;
        if (juce::Time::getMillisecondCounter() - start >= (uint32_t) estopDeliveryTimeoutMs)
            return 0;
    }
}

//==============================================================================
// Forwarders

template <typename Op>
int MachineStateCls::forward (Op op)
{
    const juce::ScopedLock sl (lock);
    serviceEStopLocked();
    auto* c = controller.load();
    if (c == nullptr || ! c->IsReady())
        return 0;
    return op (*c);
}

int MachineStateCls::SendSetup()
{
    return forward ([&] (ControllerCls& c) { return c.SendSetup(); });
}

int MachineStateCls::SendRawPacket (const uint8_t* packet, uint8_t* reply)
{
    return forward ([&] (ControllerCls& c) { return c.SendRawPacket (packet, reply); });
}

// The buffered commands, one forwarder each, made from their list.
#define CORVANTIX_BUFFERED_COMMAND(name, parameters, arguments) \
    int MachineStateCls::name parameters \
    { \
        return forward ([&] (ControllerCls& c) { return c.name arguments; }); \
    }
#include "engine/ControllerBufferedCommands.inc"
#undef CORVANTIX_BUFFERED_COMMAND
