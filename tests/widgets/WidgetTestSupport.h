#pragma once

#include "widgets/MyBaseComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace WidgetTest
{
/** One call a widget made on its listener. */
struct Event
{
    enum Kind { button, valueInt, valueDouble, textChange, toggle, valueInt64 } kind = button;
    MyBaseComp* sender = nullptr;
    double number = 0;      ///< the value of the int, double and int64 calls
    juce::String text;
    int index = 0, state = 0, count = 0;

    bool operator== (const Event& o) const
    {
        return kind == o.kind && number == o.number && text == o.text && index == o.index && state == o.state
            && count == o.count;
    }
};

/** A listener that records every call, in order. */
class RecordingListener : public MyBaseComp::Listener
{
public:
    void ButtonClicked (MyBaseComp* s) override { add (Event::button, s); }
    void ValueChangedInt (MyBaseComp* s, int32_t v) override { add (Event::valueInt, s, (double) v); }
    void ValueChangedDouble (MyBaseComp* s, double v) override { add (Event::valueDouble, s, v); }
    void TextChanged (MyBaseComp* s, const juce::String& t) override { add (Event::textChange, s, 0, t); }
    void ToggleChanged (MyBaseComp* s, int32_t i, int32_t st, int32_t c) override
    {
        add (Event::toggle, s, 0, {}, i, st, c);
    }
    void ValueChangedInt64 (MyBaseComp* s, int64_t v) override { add (Event::valueInt64, s, (double) v); }

    std::vector<Event> events;

private:
    void add (Event::Kind kind, MyBaseComp* sender, double number = 0, const juce::String& text = {}, int index = 0,
              int state = 0, int count = 0)
    {
        Event e;
        e.kind = kind;
        e.sender = sender;
        e.number = number;
        e.text = text;
        e.index = index;
        e.state = state;
        e.count = count;
        events.push_back (e);
    }
};

/** A plain window on the desktop for widgets that need one (screen
    positions, pop-ups, real input), painted in the window colour. */
class DesktopPage : public juce::Component
{
public:
    DesktopPage (int x, int y, int w, int h)
    {
        setOpaque (true);
        setBounds (x, y, w, h);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
};

inline void RunMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Lets posted messages (async notifications, button clicks) through. */
inline void Settle()
{
    RunMessageLoop (30);
}
}
