/*
 * Turns a group description into lamps, gaps and row breaks. The constructor copies the entries
 * and creates a lamp for each lamp entry, in entry order. RefreshUI and resized both rely on that
 * order: the first matches lamps to the machine's values, the second walks the entries again to
 * place them. The number of rows shown sets the preferred height and which lamps are visible, and
 * a double click changes it.
 */
#include "panels/Comp_ValueIOGroup.h"

#include "controllers/MachineStateCls.h"
#include "core/AppServices.h"
#include "panels/Comp_ValueIO.h"
#include "settings/SettingsStruct.h"

namespace
{
constexpr int smallGap = 1, stepGap = 2, newRow = 3, lampKind = 4, wideLamp = 5;
}

Comp_ValueIOGroup::Comp_ValueIOGroup (const IOGroupInfo& info)
    : Comp_Base (frameLineBottom), groupId (info.groupId), name (info.caption), collapsedRows (info.layout),
      ledSize (MySettings.uiStateIOLedSize)
{
    for (int i = 0; i < IOGroupInfo::maxEntries; ++i)
        entries[i] = info.entries[i];
    AddPanelLabel (caption, GetTextFont(), juce::Justification::centredLeft, "Name:");
    const int n = entryCount();
    for (int i = 0; i < n; ++i)
    {
        // totalRows starts at 1, so each break adds the row that follows it.
        const int kind = entries[i].kind;
        if (kind == newRow)
            ++totalRows;
        if (kind != lampKind && kind != wideLamp)
            continue;
        auto lamp = std::make_unique<Comp_LED>();
        const juce::Colour red (MySettings.uiLEDColorRed);
        lamp->SetColours (juce::Colour (MySettings.uiColorMain).withAlpha ((juce::uint8) 0xff),
                          juce::Colour (MySettings.uiLEDColorOrange), red, juce::Colour (MySettings.uiLEDColorGreen),
                          kind == wideLamp ? red : juce::Colour (MySettings.uiLEDColorBlue));
        lamp->SetLabel (entries[i].name);
        lamp->SetSize (ledSize);
        lamp->setInterceptsMouseClicks (false, false);
        // Z-order 0 puts each new lamp behind the earlier ones, which decides which lamp is on top
        // where neighbours overlap.
        addAndMakeVisible (*lamp, 0);
        lamps.push_back (std::move (lamp));
    }
    // A collapsed count below 1 means the group does not collapse and starts with all rows.
    rowsShown = collapsedRows >= 1 ? collapsedRows : totalRows;
    SetValueColour (GetValueColour());
    UpdateTexts();
}

Comp_ValueIOGroup::~Comp_ValueIOGroup() = default;

int Comp_ValueIOGroup::entryCount() const
{
    int n = 0;
    // The list ends at the first entry of kind 0, or at maxEntries when the array is full.
    while (n < IOGroupInfo::maxEntries && entries[n].kind != 0)
        ++n;
    return n;
}

Comp_LED* Comp_ValueIOGroup::GetLamp (int i) const
{
    return i >= 0 && i < (int) lamps.size() ? lamps[(size_t) i].get() : nullptr;
}

int Comp_ValueIOGroup::GetPreferredHeight()
{
    // At size 20, two rows need 50 pixels and four need 90.
    return rowsShown * ledSize + 10;
}

void Comp_ValueIOGroup::UpdateAppearance()
{
    SetMainColour (juce::Colours::transparentBlack);
    SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
    SetTextColour (juce::Colour (MySettings.uiStateColorValue));
    // The caption is drawn in the value colour, so the label setting goes there.
    SetValueColour (juce::Colour (MySettings.uiStateColorLabel));
    ledSize = MySettings.uiStateIOLedSize;
    for (auto& l : lamps)
        l->SetSize (ledSize);
    resized();
}

void Comp_ValueIOGroup::UpdateTexts()
{
    caption.setText (Corvantix::Translate ("Wnd/IO/" + name) + ":", juce::dontSendNotification);
}

void Comp_ValueIOGroup::SetValueColour (juce::Colour c)
{
    Comp_Base::SetValueColour (c);
    ColourLabel (caption, c);
}

void Comp_ValueIOGroup::RefreshUI()
{
    if (! isShowing())
        return;
    auto& m = Comp_ValueIO::Machine();
    if (! m.IsInit())
    {
        for (auto& l : lamps)
            l->SetBlank();
        return;
    }
    // Slots count lamps only; gaps and breaks take none. There is room for 32, so later lamps are
    // not updated, and a result below 1 leaves the lamps as they were.
    int32_t values[32] = {}, full[32] = {};
    if (m.GetIOGroupValues (groupId, values, full) < 1)
        return;
    for (size_t i = 0; i < lamps.size() && i < 32; ++i)
    {
        // A value of 512 with full scale 1024 half fills the lamp; full scale 0 means a plain
        // on/off lamp.
        const auto v = (uint32_t) values[i], f = (uint32_t) full[i];
        if (f != 0)
            lamps[i]->SetValue ((double) v / (double) f);
        else
            lamps[i]->SetState (v != 0);
    }
}

void Comp_ValueIOGroup::resized()
{
    caption.setBounds (getLocalBounds());
    const int s = ledSize, w = getWidth();
    // c is the distance from the right edge, d the top of the row and r the row number. At size 20
    // a lamp moves c by 16 and a wide lamp by 29.
    int c = s, d = 5, r = 1;
    bool visible = true;
    size_t next = 0;
    const int n = entryCount();
    for (int i = 0; i < n; ++i)
    {
        switch (entries[i].kind)
        {
            case smallGap: c += 5; break;
            case stepGap:  c += s - 4; break;
            case newRow:
                // r is still the row just ended: with two rows shown, the first break (1 < 2)
                // keeps row 2 visible and the second (2 < 2) hides row 3 and the rest.
                if (collapsedRows >= 1 && visible)
                    visible = r < rowsShown;
                c = s;
                d += s;
                ++r;
                break;
            case lampKind:
                if (next < lamps.size())
                {
                    auto& l = *lamps[next++];
                    l.setVisible (visible);
                    l.setBounds (w - c, d, s, s);
                }
                c += s - 4;
                break;
            case wideLamp:
                if (next < lamps.size())
                {
                    auto& l = *lamps[next++];
                    l.setVisible (visible);
                    l.setBounds (w - (s - 7) - c, d, 2 * s, s);
                }
                c += 2 * s - 11;
                break;
            default: break;
        }
    }
}

void Comp_ValueIOGroup::mouseDoubleClick (const juce::MouseEvent&)
{
    if (collapsedRows < 1)
        return;
    rowsShown = rowsShown == totalRows ? collapsedRows : totalRows;
    resized();
    // The fourth ancestor lays itself out again for the changed height; with fewer ancestors
    // nothing more is laid out.
    juce::Component* c = this;
    for (int i = 0; i < 4 && c != nullptr; ++i)
        c = c->getParentComponent();
    if (c != nullptr)
        c->resized();
    repaint();
}
