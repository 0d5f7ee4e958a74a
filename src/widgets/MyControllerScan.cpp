/*
 * Borrows the controller's connection for a scan and lists what the source finds. The constructor
 * remembers the configured controller, disconnects and starts scanning; the destructor stops the
 * scan before it may reconnect. The timer and ControllerListChange both lead to RefreshCheck on
 * the message thread, which rebuilds the rows when the count differs. Clicks go through report,
 * which fetches the entry by row number. The scanning flag, set once in the constructor, gates
 * both later scans and the reconnection.
 */
#include "widgets/MyControllerScan.h"

#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr int listWidth = 400;
constexpr int rowHeight = 22;
constexpr float rowFontHeight = 15.0f;
constexpr int selectionInset = 2;
constexpr int textLeft = 6;

// Kind sits in the upper 16 bits and model in the lower: 0x00020005 gives kind 2, model 5.
int32_t deviceKind (int32_t device) { return device >> 16; }
int32_t deviceModel (int32_t device) { return device & 0xffff; }
}

MyControllerScan::MyControllerScan (std::unique_ptr<ControllerScanSource> s, ControllerScanMachine& m)
    : source (std::move (s)), machine (m)
{
    // Made here, on the message thread, so that the list's threads only copy it.
    self = this;
    listBox.setName ({});
    rememberedKind = deviceKind (MySettings.connectionPrimaryDevice);
    rememberedModel = deviceModel (MySettings.connectionPrimaryDevice);
    if (! machine.IsBusy())
    {
        // Must be read before Disconnect, or the destructor could not tell that there was a
        // connection to restore.
        wasConnected = machine.IsConnected();
        machine.Disconnect();
        scanning = true;
        source->Scan (MySettings.connectionTypeUSB != 0, MySettings.connectionTypeNetwork != 0, 0, this);
    }
    AttachCaptionTo (*this);
    preferredHeight = listHeight;
    listBox.setOutlineThickness (1);
    listBox.setBounds (0, 0, listWidth, listHeight);
    listBox.setRowHeight (rowHeight);
    listBox.selectRow (0);
    listBox.setModel (this);
    addAndMakeVisible (listBox);
    listBox.updateContent();
}

MyControllerScan::~MyControllerScan()
{
    stopTimer();
    source->StopScan();
    const int32_t device = MySettings.connectionPrimaryDevice;
    // Settings are read again, so a different kind or model chosen meanwhile blocks the
    // reconnection. Serial number, IP and port are not compared: the values current now are used.
    if (scanning && wasConnected && deviceKind (device) == rememberedKind && deviceModel (device) == rememberedModel
        && ! machine.IsBusy())
        machine.Connect (rememberedKind, rememberedModel, MySettings.connectionPrimarySerial,
                         (uint32_t) MySettings.connectionPrimaryIP, MySettings.connectionPrimaryPort);
    listBox.setModel (nullptr);
    self = nullptr;
    // Turns the weak references still held by queued callbacks null before the members are
    // destroyed.
    masterReference.clear();
}

void MyControllerScan::Scan (bool useUsb, bool useNetwork)
{
    if (! scanning)
        return;
    source->Scan (useUsb, useNetwork, 0, this);
}

void MyControllerScan::SetAutoRefresh (bool on)
{
    if (on)
    {
        startTimer (autoRefreshMs);
        return;
    }
    stopTimer();
    listBox.updateContent();
}

juce::String MyControllerScan::GetRowText (int row)
{
    ControllerScanSource::Entry entry;
    return source->GetItem (row, entry) ? source->Describe (entry) : juce::String ("???");
}

int MyControllerScan::getNumRows()
{
    const int count = source->GetCount();
    // The list box asks for the count on every content update, so an empty list can report null
    // repeatedly. The update in the constructor reports nothing, as no listener is set by then.
    if (count == 0 && scanListener != nullptr)
        scanListener->ControllerSelected (this, nullptr);
    return count;
}

void MyControllerScan::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto text = listBox.findColour (juce::ListBox::textColourId);
    if (selected)
    {
        g.setColour (text);
        g.fillRect (selectionInset, selectionInset, width - 2 * selectionInset, height - 2 * selectionInset);
    }
    // A selected row swaps the two colours. Full alpha keeps its text visible even if the list
    // background is transparent.
    g.setColour (selected ? listBox.findColour (juce::ListBox::backgroundColourId).withAlpha ((juce::uint8) 0xff) : text);
    g.setFont (Corvantix::CreateUIFont (rowFontHeight));
    g.drawFittedText (GetRowText (row), textLeft, 0, width - 2, height, juce::Justification::centredLeft, 1, 0.0f);
}

void MyControllerScan::report (bool doubleClick)
{
    if (scanListener == nullptr || listBox.getNumSelectedRows() < 1)
        return;
    const int row = listBox.getSelectedRow (0);
    if (row < 0)
        return;
    ControllerScanSource::Entry entry;
    if (! source->GetItem (row, entry))
        return;
    if (doubleClick)
        scanListener->ControllerDoubleClicked (this, &entry);
    else
        scanListener->ControllerSelected (this, &entry);
}

void MyControllerScan::listBoxItemClicked (int, const juce::MouseEvent&)
{
    report (false);
}

void MyControllerScan::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    report (true);
}

void MyControllerScan::RefreshCheck()
{
    const int32_t count = source->GetCount();
    if (count == shownCount)
        return;
    shownCount = count;
    // Row numbers may now stand for other controllers, so an old selection must not carry over.
    listBox.deselectAllRows();
    listBox.updateContent();
    listBox.repaint();
}

void MyControllerScan::timerCallback()
{
    RefreshCheck();
}

void MyControllerScan::ControllerListChange()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        RefreshCheck();
        return;
    }
    // The callback may run after this widget is deleted; the weak reference then yields null and
    // nothing happens.
    juce::MessageManager::callAsync ([weak = self]
    {
        if (auto* scan = weak.get())
            scan->RefreshCheck();
    });
}
