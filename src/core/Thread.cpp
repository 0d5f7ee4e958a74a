/*
 * Runs a derived class's Run on a detached POSIX thread and maps priority levels to system
 * scheduling. StartThread creates the thread, stores its handle, tries the scheduling and then
 * detaches, all on the starting thread, while the new thread reaches Run through the static entry
 * function. StartThread and SetPriority share one helper, which takes policy and priority from
 * SchedulingForLevel.
 */
#include "core/Thread.h"

#include <juce_core/juce_core.h>

#include <sched.h>

namespace Corvantix
{
namespace
{
bool applyScheduling (pthread_t thread, int priorityLevel)
{
    int currentPolicy = 0;
    sched_param current {};
    // The values read are not used; a failed query ends the attempt before anything is changed.
    if (pthread_getschedparam (thread, &currentPolicy, &current) != 0)
        return false;

    const auto scheduling = Thread::SchedulingForLevel (priorityLevel);
    sched_param wanted {};
    wanted.sched_priority = scheduling.priority;
    return pthread_setschedparam (thread, scheduling.policy, &wanted) == 0;
}
} // namespace

bool Thread::StartThread (int priorityLevel, const char* name)
{
    juce::ignoreUnused (name);

    if (handle.load() != pthread_t {})
    {
        jassertfalse; // a thread object is started once
        return false;
    }

    pthread_t started {};
    if (pthread_create (&started, nullptr, &Thread::entry, this) != 0)
        return false;

    handle.store (started);
    // Without the privilege for real-time scheduling this fails and the thread
    // keeps the scheduling it inherited, which is what a normal start wants.
    applyScheduling (started, priorityLevel);
    // Detaching comes after the scheduling call, because a thread that has already ended keeps a
    // valid handle only while it is joinable.
    pthread_detach (started);
    return true;
}

void* Thread::entry (void* self)
{
    static_cast<Thread*> (self)->Run();
    return nullptr;
}

void Thread::Sleep (int milliseconds)
{
    if (milliseconds <= 0)
    {
        sched_yield();
        return;
    }
    const timespec interval = SleepInterval (milliseconds);
    nanosleep (&interval, nullptr);
}

timespec Thread::SleepInterval (int milliseconds)
{
    timespec t {};
    t.tv_sec = milliseconds / 1000;
    // The remainder keeps the nanoseconds below one second, as nanosleep requires: 1500 ms gives 1
    // s and 500000000 ns.
    t.tv_nsec = static_cast<long> (milliseconds % 1000) * 1000000L;
    return t;
}

bool Thread::SetPriority (pthread_t thread, int priorityLevel)
{
    return applyScheduling (thread == pthread_t {} ? pthread_self() : thread, priorityLevel);
}

Thread::Scheduling Thread::SchedulingForLevel (int priorityLevel)
{
    const int level = juce::jlimit (0, 10, priorityLevel);
    const int policy = level == 0 ? SCHED_OTHER : SCHED_RR;
    const int minimum = sched_get_priority_min (policy);
    const int maximum = sched_get_priority_max (policy);
    // Multiplying before dividing keeps the steps even: for a range of 1 to 99, level 5 gives 1 +
    // 490 / 10 = 50.
    return { policy, minimum + level * (maximum - minimum) / 10 };
}

void ThreadHandleNoOp (pthread_t handle, const char* name)
{
    juce::ignoreUnused (handle, name);
}
} // namespace Corvantix
