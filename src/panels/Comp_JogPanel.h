#pragma once

#include "commands/CommandID.h"
#include "panels/Comp_JogButtons.h"
#include "widgets/Comp_BasePanel.h"

class CommandsCls;
class Comp_Panel_Editor;

/** The jog panel of the left column: shows the current jog speed (units per
    minute), takes a new one in a value editor (double click), offers the jog
    step and rounding in a menu (right click) and shows the jog strip inside
    itself or, on an icon click, in a pop-up, as "uiJogPanel" says. A click on
    its icon always stops jogging first. Message thread only. */
class Comp_JogPanel : public Comp_BasePanel,
                      public Comp_BasePanel::PanelListener,
                      public juce::ChangeListener
{
public:
    static constexpr CommandID speedSetCommand = 996;

    Comp_JogPanel();
    ~Comp_JogPanel() override;

    void SetCommands (CommandsCls* table) noexcept { commands = table; }
    Comp_JogButtons& GetEmbeddedStrip() noexcept { return strip; }

    void UpdateAppearance() override;
    void RefreshUI() override;
    int GetPreferredHeight() override;
    void ShowPopupMenu (juce::Point<int> screenPosition) override;
    void ShowSpeedEditor();

    void PanelButtonClicked (Comp_BasePanel*) override;
    void PanelDoubleClicked (Comp_BasePanel*) override { ShowSpeedEditor(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

    /** The menu's number text: decimals of the position display, trailing zeros and point removed. */
    static juce::String FormatMenuNumber (double v);
    /** Applies menu item id to the current step or rounding; false for ids that change nothing. */
    static bool ApplyMenuChoice (int id);
    /** The jog speed (mm/s) an entry in units per minute sets. */
    static double SpeedFromEntry (const juce::String& text, bool inches);

private:
    void setIcon();
    void commitSpeed (Comp_Panel_Editor& editor);

    CommandsCls* commands = nullptr;
    Comp_JogButtons strip;
    juce::MemoryBlock iconData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_JogPanel)
};
