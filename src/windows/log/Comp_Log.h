#pragma once

#include "widgets/Comp_WithToolbar.h"

#include <functional>
#include <memory>

class Comp_MidTab;

/** The log window: a diagnostic report of the computer, the USB and HID
    devices and the connected controller, one section at a time in a
    read-only text view, and saved as a whole to a text file for support.
    Every Show and Refresh builds its section anew from the live state
    (SystemReport), so a refresh blocks the interface for as long as the
    enumerations and the controller link take.

    In its own window the base is framed; as the tab "Log" of the middle tab
    area it is not, and its toolbar ends with a Close button that removes
    the tab. Message thread only. */
class Comp_Log : public Comp_WithToolbar
{
public:
    enum Section { computer = 10, usb = 11, usbHid = 12, device = 13 };
    enum ItemId { itemRefresh = 1, itemSave = 2, itemClose = 100 };

    /** Asks for the file to save the report to (the program's save chooser
        of text files, which the application gives); an empty File when
        cancelled. Without one Save does nothing. */
    using SaveChooser = std::function<juce::File()>;

    explicit Comp_Log (bool separateWindow);
    ~Comp_Log() override;

    void ShowSection (int section);
    int GetSection() const noexcept { return section; }
    juce::TextEditor& GetView() noexcept { return view; }

    /** Writes all four sections with their headers to file (through a
        temporary file that then replaces it); false when it cannot be written. */
    bool SaveReport (const juce::File& file);
    /** The section's lines as ShowSection builds them. */
    juce::StringArray BuildSection (int section, std::FILE* file);

    /** The IEEE registry that names the network cards' makers (the installed one by default). */
    void SetOuiRegistry (const juce::File& file) { ouiRegistry = file; }
    void SetSaveChooser (SaveChooser chooser) { saveChooser = std::move (chooser); }
    /** The tab area the Close button removes the window from (tab form only). */
    void SetTabArea (Comp_MidTab* area) noexcept { tabArea = area; }

    void UpdateAppearance() override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void OnToolbarButton (MyToolbarButton* button) override;
    juce::ToolbarItemComponent* GetToolbarButton (int index) override;

private:
    void save();
    void setFollowCaret (bool follow);

    juce::TextEditor view;
    int section = computer;
    bool followCaret = false;   ///< the view scrolls to the caret
    bool tabForm;
    juce::File ouiRegistry;
    SaveChooser saveChooser;
    Comp_MidTab* tabArea = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Log)
};
