#pragma once

#include "interpreter/state/ToolListCls.h"
#include "tooltable/Comp_ToolTableTab.h"
#include "tooltable/ToolTableHost.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyTextButton.h"

#include <functional>
#include <memory>

/** The tool table dialog: the list of tools at the left, the tabbed editor
    of one tool (the edited tool) at the right, Add, Update and Delete under
    it, Import and Export at the bottom left, and Copy and Paste of one tool
    line through the clipboard on a right click.

    It edits a private copy of the machine's tool table (ToolListCls); OK
    stores the copy into the machine's table and saves it, Cancel drops it.
    While a program runs OK keeps the window open and says why, so no edit
    is lost. Import and Export open where either was used last; an import
    that cannot be read leaves the list and says so. Message thread. */
class Comp_ToolTable : public Comp_WithButtons, public juce::ListBoxModel, public MyBaseComp::Listener
{
public:
    explicit Comp_ToolTable (ToolTableHost& host);
    ~Comp_ToolTable() override;

    // The dialog
    void InitWindow() override;
    void OnOK() override;
    void OnOtherButton (juce::Button* button) override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // The list
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::MouseCursor getMouseCursor() override;

    // What the General page passes on
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    /** The steps behind the buttons and the menu, for the choosers' results and the tests. */
    void AddTool();
    void UpdateTool();
    void DeleteTool();
    ToolListCls::ImportResult ImportFile (const juce::File& file);
    bool ExportFile (const juce::File& file);
    void CopyTool();
    bool PasteTool();
    /** Stores the list into the machine's table; false (nothing written) when refused. */
    bool StoreList();
    void UpdateAllPages();

    ToolListCls& GetList() noexcept { return list; }
    ToolEntry& GetEditedTool() noexcept { return edited; }
    juce::ListBox& GetListBox() noexcept { return listBox; }
    Comp_ToolTableTab& GetTabs() noexcept { return tabs; }
    juce::String GetLastNotice() const { return lastNotice; }

    juce::TextButton addButton, updateButton, deleteButton;
    MyTextButton importButton, exportButton;

    /** Shows a notice to the operator; the default is a message box. */
    std::function<void (const juce::String&)> showNotice;

    /** The folder Import and Export start in, shared by every dialog of the process. */
    static juce::File& SharedLocation();

private:
    void notice (const juce::String& text);
    void selectNumber (int32_t number);
    void onPopupResult (int id);

    /** Kept by SharedLocation: the dialog is made again at each opening. */
    static juce::File sharedLocation;

    ToolTableHost& host;
    ToolListCls list;
    ToolEntry edited;
    juce::ListBox listBox { {}, this };
    Comp_ToolTableTab tabs { this, &edited };
    juce::String lastNotice;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
