/*
 * Keeps an owned, ordered list of displays and stacks them from top to bottom, a null entry
 * standing for a gap. GetPreferredHeight tells the owner how tall the stack wants to be, and
 * resized places the entries in the height actually given. Hidden displays take no room in either.
 */
#include "panels/Comp_StatePanels.h"

#include "panels/StatePanelFile.h"
#include "settings/SettingsStruct.h"

Comp_StatePanels::Comp_StatePanels() = default;

Comp_StatePanels::~Comp_StatePanels()
{
    DeleteDisplays();
}

Comp_Base* Comp_StatePanels::GetEntry (int index) const
{
    return index >= 0 && index < GetEntryCount() ? entries[(size_t) index].get() : nullptr;
}

Comp_Base* Comp_StatePanels::AddDisplay (std::unique_ptr<Comp_Base> display)
{
    addAndMakeVisible (*display);
    entries.push_back (std::move (display));
    return entries.back().get();
}

void Comp_StatePanels::AddGap()
{
    entries.push_back (nullptr);
}

// Destroys the displays, so pointers obtained from AddDisplay or GetEntry are invalid afterwards.
void Comp_StatePanels::DeleteDisplays()
{
    removeAllChildren();
    entries.clear();
}

void Comp_StatePanels::UpdateTexts()
{
    for (auto& e : entries)
        if (e != nullptr)
            e->UpdateTexts();
}

// Each visible display brings its own trailing space. Two displays of 35 with one gap of 15
// between them and a uiGap2 of 4 give 39 + 15 + 39 = 93.
int Comp_StatePanels::GetPreferredHeight()
{
    int h = 0;
    for (auto& e : entries)
    {
        if (e == nullptr)
            h += StatePanelFile::gapHeight;
        else if (e->isVisible())
            h += e->GetPreferredHeight() + MySettings.uiGap2;
    }
    return h;
}

void Comp_StatePanels::LayoutChildren()
{
    // Called directly because setBounds with an unchanged size does not make JUCE call resized.
    for (auto& e : entries)
        if (e != nullptr)
            e->resized();
    resized();
}

void Comp_StatePanels::RefreshUI()
{
    for (auto& e : entries)
        if (e != nullptr && e->isVisible())
            e->RefreshUI();
}

void Comp_StatePanels::resized()
{
    const auto b = getLocalBounds();
    const int margin = juce::jmin (b.getWidth(), (int) MySettings.uiGap);
    // Never negative: with a margin of 5, a width of 200 gives 177, and a width of 22 gives 0.
    const int w = b.getWidth() - margin > 17 ? b.getWidth() - margin - 18 : 0;
    // The room left is r. Heights and gaps are capped by it, so entries past the bottom get height
    // 0.
    int y = b.getY(), r = b.getHeight();
    for (auto& e : entries)
    {
        if (e == nullptr)
        {
            const int g = juce::jmin (StatePanelFile::gapHeight, r);
            y += g, r -= g;
            continue;
        }
        if (! e->isVisible())
            continue;
        const int h = juce::jmin (e->GetPreferredHeight(), r);
        e->setBounds (b.getX() + margin, y, w, h);
        y += h, r -= h;
        const int g = juce::jmin ((int) MySettings.uiGap2, r);
        y += g, r -= g;
    }
}
