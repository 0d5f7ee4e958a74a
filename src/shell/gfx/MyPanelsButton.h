#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small button on the main window's title bar that shows whether one of
    its panels (left, utilities, right) is shown and toggles it: it stands for
    the panel's command and draws one of two icons, icon 0 while the panel is
    hidden and icon 1 while it is shown, read from the panel setting at every
    paint. Icons are paths in a 96-unit square, scaled to the title bar's
    button size. */
class MyPanelsButton : public juce::Button
{
public:
    static constexpr int panelLeftCommand = 291;       // View/Panel/Left
    static constexpr int panelUtilitiesCommand = 293;  // View/Panel/Utilities
    static constexpr int panelRightCommand = 294;      // View/Panel/Right

    explicit MyPanelsButton (int command);
    ~MyPanelsButton() override;

    int GetCommand() const noexcept { return command; }
    /** Appends an icon: the first added is drawn while the panel is hidden, the second while shown. */
    void AddIcon (const juce::Path& icon);

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** The scale from icon units to pixels: (uiMenuDlgSize + 4) / 96. */
    static float IconScale();
    /** The icon drawn now: by the panel flag of the command, or null (another
        command, or no such icon). */
    const juce::Path* GetCurrentIcon() const;

private:
    int command;
    juce::OwnedArray<juce::Path> icons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPanelsButton)
};
