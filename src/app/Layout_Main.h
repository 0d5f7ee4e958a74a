#pragma once

#include "app/Layout_MainLeft.h"
#include "app/Layout_MainRight.h"
#include "app/MyToolbarItemFactory.h"
#include "app/ToolbarActions.h"
#include "widgets/MyToolbar.h"

#include <functional>

#include <array>
#include <memory>

class CommandsCls;
class MyToolbarButton;

/** The main form's content above the status strip: five toolbars along the
    edges (from the profile's button files, the top and left ones also with
    built-in command buttons) and, inside them, the left column beside the
    right part, split by a bar whose position is the setting "displayBarLeft".

    A toolbar button runs its command through the command table. */
class Layout_Main : public juce::Component,
                    public juce::Button::Listener
{
public:
    explicit Layout_Main (CommandsCls& commands);
    ~Layout_Main() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    /** Shows a hint text beside a point of the parent form (x, y, placement). */
    using BubbleShower = std::function<void (const juce::String&, int, int, int)>;
    void SetBubbleShower (BubbleShower shower) { bubble = std::move (shower); }
    ToolbarActions& GetActions() noexcept { return actions; }

    /** Fills the toolbars again from their sets and re-applies the bar positions. */
    void RebuildToolbars();
    /** Enabled and toggled states of the toolbar buttons from their commands; 0 = all. */
    void RefreshToolbars (int command);

    static constexpr int toolbarCount = ToolbarItemSets::barCount;
    int GetToolbarCount() const noexcept { return toolbarCount; }
    juce::Toolbar* GetToolbar (int index) noexcept;
    PanelManager& GetPanelManager() noexcept { return manager; }
    Layout_MainLeft& GetLeft() noexcept { return left; }
    Layout_MainRight& GetRight() noexcept { return right; }
    Layout_MainMid& GetMid() noexcept { return right.GetMid(); }
    void SetLeftBarPosition (int position);

private:
    bool toolbarShown (int index) const;
    void showHint (MyToolbarButton& button, const juce::String& text);

    CommandsCls& commands;
    ToolbarActions actions;
    BubbleShower bubble;
    int toolbarButtons = 0;
    std::array<std::unique_ptr<MyToolbar>, toolbarCount> toolbars;
    std::array<std::unique_ptr<MyToolbarItemFactory>, toolbarCount> factories;
    PanelManager manager { 0 };
    PanelManagerBar bar { manager };
    Layout_MainLeft left;
    Layout_MainRight right;
};
