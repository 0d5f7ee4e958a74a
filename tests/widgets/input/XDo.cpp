#include "XDo.h"

namespace
{
constexpr int timeoutMs = 10000;
constexpr int typeDelayMs = 30;
constexpr int dragStep = 5;
// Time for the window to see the pointer arrive before the button goes down.
// (mousemove --sync would wait for ever when the pointer is there already.)
const char* const settle = "0.05";

juce::Point<int> onScreen (juce::Component& component, juce::Point<int> local)
{
    return component.localPointToGlobal (local);
}

juce::StringArray args (std::initializer_list<juce::String> list)
{
    juce::StringArray a;
    for (const auto& s : list)
        a.add (s);
    return a;
}
}

bool XDo::IsAvailable()
{
    return juce::File ("/usr/bin/xdotool").existsAsFile();
}

bool XDo::Run (const juce::StringArray& arguments)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The message loop keeps running while xdotool works: it waits for the
    // window to take the pointer and the keys.
    while (process.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    if (process.isRunning())
    {
        process.kill();
        return false;
    }
    Pump();
    return process.getExitCode() == 0;
}

void XDo::Pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool XDo::PumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    return true;
}

namespace
{
// The pointer's arrival is waited for until the framework has seen it, so
// that on a loaded machine a click is taken where the pointer now is.
constexpr int eventWaitMs = 5000;

bool pointerAt (juce::Point<int> p)
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == p;
}

/** A point inside a scrolled view that lies outside its visible part is
    scrolled into the middle of it first, as the operator scrolls before
    clicking; a visible point never scrolls anything. */
void scrollPointIntoView (juce::Component& component, juce::Point<int> local)
{
    for (auto* viewport = component.findParentComponentOfClass<juce::Viewport>(); viewport != nullptr;
         viewport = viewport->findParentComponentOfClass<juce::Viewport>())
    {
        auto* viewed = viewport->getViewedComponent();
        if (viewed == nullptr || (viewed != &component && ! viewed->isParentOf (&component)))
            continue;
        const auto point = viewed->getLocalPoint (&component, local);
        const auto view = viewport->getViewArea();
        if (view.contains (point))
            continue;
        viewport->setViewPosition (juce::jmax (0, point.x - view.getWidth() / 2), juce::jmax (0, point.y - view.getHeight() / 2));
        XDo::Pump (150);
    }
}
}

bool XDo::MoveTo (juce::Component& component, juce::Point<int> local)
{
    scrollPointIntoView (component, local);
    const auto p = onScreen (component, local);
    if (! Run (args ({ "mousemove", juce::String (p.x), juce::String (p.y), "sleep", settle })))
        return false;
    PumpUntil ([p] { return pointerAt (p); }, eventWaitMs);
    return true;
}

bool XDo::Click (juce::Component& component, juce::Point<int> local, int button)
{
    if (! MoveTo (component, local))
        return false;
    // Press and release go together: a handler that opens a modal window on
    // the release runs its loop inside this call, as with a real click.
    return Run (args ({ "click", juce::String (button) }));
}

bool XDo::ClickWith (const juce::String& keys, juce::Component& component, juce::Point<int> local)
{
    const auto p = onScreen (component, local);
    return Run (args ({ "mousemove", juce::String (p.x), juce::String (p.y), "sleep", settle, "keydown", keys,
                        "click", "1", "keyup", keys }));
}

bool XDo::Drag (juce::Component& component, juce::Point<int> local, int dx, int dy)
{
    const auto p = onScreen (component, local);
    if (! Run (args ({ "mousemove", juce::String (p.x), juce::String (p.y), "sleep", settle, "mousedown", "1" })))
        return false;
    const int steps = juce::jmax (1, (juce::jmax (std::abs (dx), std::abs (dy)) + dragStep - 1) / dragStep);
    juce::StringArray moves;
    for (int i = 1; i <= steps; ++i)
    {
        moves.add ("mousemove_relative");
        moves.add ("--");
        moves.add (juce::String (dx * i / steps - dx * (i - 1) / steps));
        moves.add (juce::String (dy * i / steps - dy * (i - 1) / steps));
        moves.add ("sleep");
        moves.add ("0.01");
    }
    moves.add ("mouseup");
    moves.add ("1");
    return Run (moves);
}

bool XDo::Type (const juce::String& text)
{
    // A text that starts with a minus would be read as an option: "--" ends
    // them (only then: xdotool also types some of what follows it otherwise).
    if (text.startsWithChar ('-'))
        return Run (args ({ "type", "--delay", juce::String (typeDelayMs), "--", text }));
    return Run (args ({ "type", "--delay", juce::String (typeDelayMs), text }));
}

bool XDo::Key (const juce::String& keys)
{
    return Run (args ({ "key", keys }));
}

juce::int64 XDo::WindowId (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (juce::int64) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

juce::int64 XDo::TransientFor (const juce::Component& component)
{
    const auto id = WindowId (component);
    juce::ChildProcess xprop;
    if (id == 0 || ! xprop.start (args ({ "xprop", "-id", juce::String (id), "WM_TRANSIENT_FOR" })))
        return -1;
    const auto out = xprop.readAllProcessOutput();
    if (! xprop.waitForProcessToFinish (10000) || xprop.getExitCode() != 0)
        return -1;
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x400004", or "not found."
    if (! out.contains ("window id #"))
        return 0;
    return out.fromFirstOccurrenceOf ("#", false, false).trim().getHexValue64();
}
