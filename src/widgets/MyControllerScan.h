#pragma once

#include "widgets/ControllerScanMachine.h"
#include "widgets/ControllerScanSource.h"
#include "widgets/MyBaseComp.h"

#include <memory>

/** The list of reachable motion controllers on the Connection page: one row
    per controller found ("USB", "NET" or "Simulation" with model, serial
    number and address), and a listener told which one the operator clicked
    or double-clicked.

    Scanning needs the connection: the list disconnects the controller while
    it exists and, when it goes, connects it again unless the operator chose
    another one ("connectionPrimaryDevice" changed). While the controller is
    busy (a program runs) it neither disconnects nor scans, and never
    reconnects. The listener receives copies of the entries, valid during the
    call only: the controller list may free its own at any time. Changes of
    the list may be announced from its threads; the rows are refreshed on the
    message thread. */
class MyControllerScan : public MyBaseComp,
                         public juce::Component,
                         public juce::ListBoxModel,
                         private juce::Timer,
                         public ControllerScanSource::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** entry: a copy, or null while the list is empty. */
        virtual void ControllerSelected (MyControllerScan* scan, const ControllerScanSource::Entry* entry) = 0;
        virtual void ControllerDoubleClicked (MyControllerScan* scan, const ControllerScanSource::Entry* entry) = 0;
    };

    static constexpr int listHeight = 88;
    static constexpr int autoRefreshMs = 250;

    MyControllerScan (std::unique_ptr<ControllerScanSource> source, ControllerScanMachine& machine);
    ~MyControllerScan() override;

    void SetScanListener (Listener* l) noexcept { scanListener = l; }
    void Scan (bool useUsb, bool useNetwork);
    void SetAutoRefresh (bool on);
    /** Whether the list disconnected the controller for its scan. */
    bool IsScanning() const noexcept { return scanning; }
    juce::ListBox& GetListBox() noexcept { return listBox; }
    /** The row's text, "???" when the row has no entry. */
    juce::String GetRowText (int row);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void ControllerListChange() override;

    /** Refreshes the rows when the list's count changed; message thread. */
    void RefreshCheck();

private:
    void timerCallback() override;
    void report (bool doubleClick);

    std::unique_ptr<ControllerScanSource> source;
    ControllerScanMachine& machine;
    Listener* scanListener = nullptr;
    bool wasConnected = false;
    bool scanning = false;
    int32_t rememberedKind = 0;
    int32_t rememberedModel = 0;
    juce::ListBox listBox;
    /** The count last shown, this list's own. */
    int32_t shownCount = 0;
    juce::WeakReference<MyControllerScan> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MyControllerScan)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyControllerScan)
};
