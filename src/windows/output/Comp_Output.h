#pragma once

#include "widgets/Comp_WithToolbar.h"

#include <atomic>
#include <memory>

/** The output window: the log queue of the global object, every line that
    the program, the interpreter, scripts, expressions and the MDI line write
    to the log. It keeps no copy of the text: its rows are the queue's lines,
    read only when they are painted, so its memory is the queue's (at most
    10000 lines) and a logged line costs it one flag and at most one posted
    update. Lines may begin with the markers "|!" (attention colour), "|b"
    (bold) and "|i" (italic). A toolbar on the left offers Pin (keep the end
    of the log in view), Copy (every line) and Clear; a right click offers
    Copy Line.

    Update may be called on any thread, also with the log lock held: off the
    message thread it posts an update unless one is still pending, and never
    waits. Everything else runs on the message thread. */
class Comp_Output : public Comp_WithToolbar,
                    public juce::TableListBoxModel
{
public:
    enum ItemId { itemPin = 1, itemCopy = 2, itemClear = 3 };
    static constexpr float fontHeight = 16.0f;

    explicit Comp_Output (bool framed);
    ~Comp_Output() override;

    /** Any thread: the view follows the queue (at once on the message thread). */
    void Update();
    void RefreshUI() override { Update(); }

    void UpdateAppearance() override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void OnToolbarButton (MyToolbarButton* button) override;
    juce::ToolbarItemComponent* GetToolbarButton (int index) override;
    void mouseDown (const juce::MouseEvent&) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int, int, bool, juce::Component*) override { return nullptr; }

    bool IsPinned() const noexcept { return pinned; }
    void SetPinned (bool pin) noexcept { pinned = pin; }
    juce::TableListBox& GetList() noexcept { return list; }
    /** The row's line as Copy Line takes it: trimmed, markers included. */
    juce::String GetLineForCopy (int row) const;
    /** Every line of the queue, each followed by a line feed, as one state of the queue. */
    static juce::String CopyAllLines();
    /** The updates posted and not run yet (0 or 1). */
    bool IsUpdatePending() const noexcept { return state->pending.load(); }

    /** A line's markers: the flags and where its text begins. */
    struct Markup
    {
        bool attention = false, bold = false, italic = false;
        int textStart = 0;
    };
    static Markup ParseMarkup (const juce::String& line);

private:
    /** What a posted update shares with the window: the window while it
        exists, and whether an update is waiting to run. */
    struct State
    {
        std::atomic<Comp_Output*> owner { nullptr };
        std::atomic<bool> pending { false };
    };

    void copyLineOfSelection();

    juce::TableListBox list;
    bool pinned = true;
    /** The queue's version the list shows. */
    uint64_t shownVersion = ~uint64_t {};
    std::shared_ptr<State> state = std::make_shared<State>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Output)
};
