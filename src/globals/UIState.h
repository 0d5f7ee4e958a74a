#pragma once

/** An item of the user interface that shows live values: the state manager's
    refresh timer calls RefreshUI of every registered item on the message
    thread, once per refresh period. Panels, toolbar buttons and the main form
    implement it; a container that shows live data registers itself and passes
    the call on to its panels. */
class UIState
{
public:
    virtual ~UIState() = default;

    /** Reads the values the item shows and updates it; message thread. */
    virtual void RefreshUI() = 0;
};
