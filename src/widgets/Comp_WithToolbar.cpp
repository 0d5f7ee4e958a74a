/*
 * Places a vertical toolbar at the left of a panel and passes the remaining area to the panel's
 * own layout. The constructor leaves the toolbar empty; UpdateAppearance fills it by asking
 * GetToolbarButton for items 0, 1, 2 and so on until it returns null. Clicks come back through
 * buttonClicked to OnToolbarButton.
 */
#include "widgets/Comp_WithToolbar.h"

#include "settings/SettingsStruct.h"
#include "shell/gfx/IconDrawables.h"

#include <cstring>
#include <utility>

namespace
{
constexpr float iconInset = 2.0f, iconSize = 20.0f, iconStroke = -1.0f;
}

Comp_WithToolbar::Comp_WithToolbar (bool framed)
    : Comp_Base (framed ? frameFilled : frameLineLeft),
      unframed (! framed),
      toolbar (toolbarThickness, framed ? 6 : 0)
{
    setWantsKeyboardFocus (true);
    toolbar.setVertical (true);
    toolbar.setStyle (juce::Toolbar::iconsOnly);
    toolbar.clear();
    addAndMakeVisible (toolbar);
    SetInsetLeft (toolbarThickness + MySettings.uiGap);
}

Comp_WithToolbar::~Comp_WithToolbar()
{
    // Deletes the items while the object registered as their listener still exists.
    toolbar.clear();
}

void Comp_WithToolbar::UpdateAppearance()
{
    Comp_Base::UpdateAppearance();
    toolbar.setVertical (true);
    toolbar.setStyle (juce::Toolbar::iconsOnly);
    // Clearing deletes the previous items, so a repeated call adds no duplicates, but pointers to
    // old buttons are invalid afterwards.
    toolbar.clear();
    const SettingsStruct& s = MySettings;
    toolbar.setColour (juce::Toolbar::backgroundColourId, juce::Colour (unframed ? s.uiMidColorBack : s.uiToolbarColorBack));
    toolbar.setColour (juce::Toolbar::separatorColourId, juce::Colour (s.uiColorOutline));
    // The framework's toolbar takes items only from a factory: this one hands
    // over the item just made, under a running factory id (never 0 or one of
    // the framework's own spacer ids).
    struct OneItemFactory : juce::ToolbarItemFactory
    {
        juce::ToolbarItemComponent* item = nullptr;
        int count = 0;
        void getAllToolbarItemIds (juce::Array<int>& ids) override
        {
            for (int id = 1; id <= count; ++id)
                ids.add (id);
        }
        void getDefaultItemSet (juce::Array<int>&) override {}
        // Gives the item to the toolbar, which then owns it; the pointer is emptied so that the
        // same item cannot be handed out twice.
        juce::ToolbarItemComponent* createItem (int) override { return std::exchange (item, nullptr); }
    } factory;
    for (int i = 0;; ++i)
    {
        // Has to be a newly made item on every rebuild, because the earlier ones were deleted
        // above. The first null ends the list, so indices must have no holes.
        auto* item = GetToolbarButton (i);
        if (item == nullptr)
            break;
        item->addListener (this);
        factory.item = item;
        // JUCE expects an id passed to addItem to be among those the factory lists, so count is
        // raised first.
        factory.count = i + 1;
        toolbar.addItem (factory, i + 1);
    }
    toolbar.resized();
}

void Comp_WithToolbar::resized()
{
    auto area = getLocalBounds();
    // The limits here and below keep the area from going negative in a very small panel: with a
    // margin of 8 and a width of 10, only 5 is taken from each side.
    toolbar.setBounds (area.removeFromLeft (juce::jmin (toolbarThickness, area.getWidth())));
    area.removeFromLeft (juce::jmin (MySettings.uiGap, area.getWidth()));
    if (GetFrameStyle() == frameFilled)
    {
        const int m = MySettings.uiGap + (int) (MySettings.uiOutlineThick * 0.5f);
        area = area.reduced (juce::jmin (m, area.getWidth() / 2), juce::jmin (m, area.getHeight() / 2));
    }
    ResizedContent (area);
}

void Comp_WithToolbar::buttonClicked (juce::Button* button)
{
    if (auto* b = dynamic_cast<MyToolbarButton*> (button))
        OnToolbarButton (b);
}

// Compares the item's own id, not the running factory id used when adding it. With duplicate ids
// the first item wins.
juce::ToolbarItemComponent* Comp_WithToolbar::FindToolbarItem (int itemId) const
{
    for (int i = 0; i < toolbar.getNumItems(); ++i)
        if (auto* item = toolbar.getItemComponent (i); item != nullptr && item->getItemId() == itemId)
            return item;
    return nullptr;
}

// The caller receives ownership, which passes to the toolbar when UpdateAppearance adds the
// button. The svg text must be non-null and zero-terminated, since its length is measured here.
// The icon colour is chosen now, so changed settings show only on newly made buttons.
MyToolbarButton* Comp_WithToolbar::MakeButton (int itemId, const juce::String& label, const char* svg, bool toggle) const
{
    const SettingsStruct& s = MySettings;
    const juce::Colour colour (unframed ? s.uiMidColorBtn : s.uiToolbarColorBtn);
    const size_t size = std::strlen (svg);
    auto icon = Corvantix::LoadIconDrawable ({}, svg, size, true, iconInset, iconSize, iconStroke, 1.0f, 0.0f, colour, {},
                                             false);
    auto* button = new MyToolbarButton (itemId, label, std::move (icon), nullptr);
    button->setTooltip (label);
    button->setWantsKeyboardFocus (false);
    button->setMouseClickGrabsKeyboardFocus (false);
    if (toggle)
        button->setClickingTogglesState (true);
    return button;
}
