/*
 * Paints the MDI line's history as rows and turns key presses into changes of it or into a choice
 * reported to the listener. A key reaches the focused list first; MyListbox refuses the history
 * keys, so JUCE passes them up to this component, which is registered as its own key listener.
 * There the safety keys are tried before the history keys. Rows read the shared MdiHistory when
 * they are painted, so a change made here needs a repaint to show.
 */
#include "windows/mdi/Comp_MDIHistory.h"

#include "panels/SafetyKeys.h"
#include "settings/SettingsStruct.h"
#include "shell/keys/HeldKeys.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr float rowFontHeight = 23.0f;

bool isHistoryKey (const juce::KeyPress& key)
{
    for (int code : { juce::KeyPress::returnKey, juce::KeyPress::deleteKey, juce::KeyPress::pageUpKey,
                      juce::KeyPress::pageDownKey })
        if (key.getKeyCode() == code)
            return true;
    return false;
}
} // namespace

Comp_MDIHistory::Comp_MDIHistory (MdiHistory* h, CommandsCls* c) : history (h), commands (c)
{
    setName ("History");
    list.setName ("History");
    list.setMultipleSelectionEnabled (false);
    list.setRowHeight (rowHeight);
    list.setOutlineThickness (0);
    list.setModel (this);
    addAndMakeVisible (list);
    list.updateContent();
    list.selectRow (0);
    addKeyListener (this);
}

Comp_MDIHistory::~Comp_MDIHistory()
{
    // After Detach the listener is null, so a line that has gone away is not called from here.
    if (listener != nullptr)
        listener->HistoryClosed();
    removeKeyListener (this);
    list.setModel (nullptr);
}

void Comp_MDIHistory::Detach()
{
    listener = nullptr;
    history = nullptr;
    // With history null getNumRows gives 0, so this empties the list.
    list.updateContent();
}

void Comp_MDIHistory::resized() { list.setBounds (getLocalBounds()); }

int Comp_MDIHistory::getNumRows() { return history != nullptr ? history->GetCount() : 0; }

juce::String Comp_MDIHistory::RowText (const juce::String& entryText)
{
    // The pair goes first, so a Windows line end gives one separator: "G0 X1\r\nG0 Y2" shows as
    // "G0 X1 | G0 Y2".
    return entryText.replace ("\r\n", "\n").replace ("\n", " | ");
}

void Comp_MDIHistory::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto c = list.findColour (juce::ListBox::textColourId);
    if (selected)
    {
        g.setColour (c);
        g.fillRect (2, 2, juce::jmax (0, width - 4), juce::jmax (0, height - 4));
        // A selected row swaps text and background colours; full alpha keeps the text visible
        // whatever alpha the setting holds.
        g.setColour (juce::Colour (MySettings.uiColorBack).withAlpha ((juce::uint8) 0xff));
    }
    else
        g.setColour (c);
    const auto text = history != nullptr ? RowText (history->GetText (row)) : juce::String();
    g.setFont (Corvantix::CreatePanelFontRegular (rowFontHeight));
    g.drawFittedText (text, 6, 0, juce::jmax (0, width - 2), juce::jmax (0, height), juce::Justification::centredLeft, 1,
                      0.0f);
}

bool Comp_MDIHistory::MyListbox::keyPressed (const juce::KeyPress& key)
{
    if (isHistoryKey (key))
        return false;
    return juce::ListBox::keyPressed (key);
}

bool Comp_MDIHistory::keyStateChanged (bool, juce::Component*)
{
    HeldKeys::ForgetReleased();
    return false;
}

bool Comp_MDIHistory::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The safety keys act here as everywhere; Escape and Return stay the box's.
    if (commands != nullptr && ! SafetyKeys::IsTextEditingKey (key) && SafetyKeys::Run (commands, key))
        return true;
    if (! isHistoryKey (key) || history == nullptr)
        return false;
    const int r = list.getSelectedRow();
    const auto* entry = history->GetEntry (r);
    // With no row selected r is -1 and there is no entry; the key still counts as handled.
    if (entry == nullptr)
        return true;
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (listener != nullptr)
        {
            const auto chosen = *entry;   // the listener may close the box and change the history
            listener->HistoryItemChosen (chosen.text, chosen.command);
        }
    }
    else if (key.isKeyCode (juce::KeyPress::deleteKey))
    {
        // This leaves entry dangling, so it must not be read below. The row number stays selected,
        // and the next entry moves up into it.
        history->Remove (r);
        list.updateContent();
        list.repaint();
    }
    else if (key.isKeyCode (juce::KeyPress::pageDownKey))
    {
        if (history->SwapWithNext (r))
        {
            // The selection follows the moved entry: from row 2, entries 2 and 3 swap, row 3 is
            // selected and row 2 is redrawn with its new text.
            list.selectRow (r + 1);
            list.repaintRow (r);
        }
    }
    else if (key.isKeyCode (juce::KeyPress::pageUpKey))
    {
        if (r > 0 && history->SwapWithNext (r - 1))
        {
            list.selectRow (r - 1);
            list.repaintRow (r);
        }
    }
    return true;
}
