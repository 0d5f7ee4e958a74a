/*
 * Builds a dialog from widgets added one at a time and keeps one number per widget. Each Add
 * method creates and sizes its control, resolves its position against the layout cursor and hands
 * it to addItem, which appends to items and values together. The shared index doubles as the
 * widget's tag, and the change callbacks use it to find the number to update. Callers read these
 * numbers through GetValue, not from the widgets.
 */
#include "widgets/Comp_DlgCustom.h"

#include "widgets/MyImage.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cmath>

namespace
{
constexpr int baseButtonWidth = 70, baseButtonHeight = 26;
constexpr int narrowestWidth = 190, defaultWidth = 260;
constexpr int lowestHeight = 132;
constexpr int cursorStart = 10;
constexpr int itemGap = 10;
constexpr int roomBelowItems = 54;
constexpr int defaultItemWidth = 150, defaultItemHeight = 22;
constexpr int captionShift = 80;
constexpr int choiceWidthDefault = 60, choiceWidthWide = 100;

int itemWidth (int32_t width) { return width <= 0 ? defaultItemWidth : width; }
int itemHeight (int32_t height, int preferred)
{
    // A requested height never goes below the widget's preferred one: asking for 10 where 30 is
    // preferred gives 30.
    return juce::jmax (height <= 0 ? defaultItemHeight : height, preferred);
}
}

Comp_DlgCustom::Comp_DlgCustom (const juce::String& title, int32_t options, int32_t width, int32_t height,
                                int32_t buttonWidth, int32_t buttonHeight)
    : Comp_WithButtons (false, false, true, (options & optionNoCancel) == 0, buttonWidth, buttonHeight)
{
    setName (title);
    SetTitle (title);
    // The widths assume a button 70 wide, and any difference is added: width 300 with buttons of
    // 100 gives 330. A width under 190 is replaced by 260 rather than raised to 190, while a low
    // height is raised to 132.
    contentWidth = GetButtonWidth() - baseButtonWidth + (width >= narrowestWidth ? width : defaultWidth);
    contentHeight = GetButtonHeight() - baseButtonHeight + juce::jmax (height, lowestHeight);
    cursorX = cursorY = cursorStart;
    setBounds (0, 0, contentWidth, contentHeight);
}

Comp_DlgCustom::Comp_DlgCustom (const juce::String& title) : Comp_DlgCustom (title, 0, 0, 0, 0, 0) {}

Comp_DlgCustom::~Comp_DlgCustom()
{
    // Deletes the widgets while the dialog they report to as listener, and its values array, still
    // exist.
    items.clear (true);
}

juce::Point<int> Comp_DlgCustom::resolvePosition (int32_t x, int32_t y) const
{
    // The two axes are resolved separately. An x of -5 is a real position, whereas a y of -5 means
    // the cursor.
    return { x <= autoPosition ? cursorX : x, y < 0 ? cursorY : y };
}

int Comp_DlgCustom::addItem (juce::Component* control, MyBaseComp* widget, double value, int x, int y, int w, int h)
{
    // Taken before the add, so it is the new item's place in both arrays; they must grow together
    // or the tags would point at the wrong values.
    const int index = items.size();
    items.add (control);
    values.add (value);
    if (widget != nullptr)
    {
        // The Add methods set a widget's starting state before this call, so that set-up does not
        // reach the dialog's change callbacks. Pictures pass null here and get neither listener
        // nor tag.
        widget->SetListener (this);
        widget->tag = index;
    }
    addAndMakeVisible (control);
    // The next automatic item lines up with this one's left edge. An item at y 10 with height 22
    // moves the cursor to y 42.
    cursorX = x;
    cursorY = y + h + itemGap;
    contentWidth = juce::jmax (contentWidth, x + w + itemGap);
    // The content only grows. For that same item and buttons 26 high the need is 10 + 22 + 54 + 26
    // = 112, so a height of 132 stays.
    contentHeight = juce::jmax (contentHeight, y + h + roomBelowItems + GetButtonHeight());
    return index;
}

int Comp_DlgCustom::AddLabel (const juce::String& text, int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t colour)
{
    auto* label = new MyLabel();
    label->SetCaption ({});
    label->SetText (text);
    if (colour != 0)
    {
        label->setColour (juce::Label::textColourId, opaque (colour));
        label->GetCaptionLabel().setColour (juce::Label::textColourId, opaque (colour));
    }
    const int w = itemWidth (width);
    const int h = itemHeight (height, label->preferredHeight);
    label->preferredWidth = w;
    label->preferredHeight = h;
    const auto p = resolvePosition (x, y);
    label->setBounds (p.x, p.y, w, h);
    return addItem (label, label, std::numeric_limits<double>::quiet_NaN(), p.x, p.y, w, h);
}

int Comp_DlgCustom::AddCheckbox (const juce::String& caption, const juce::StringArray& texts, int32_t value,
                                 int32_t x, int32_t y, int32_t width, int32_t, uint32_t colour)
{
    auto* group = new MyRadioButton();
    int shift = 0;
    if (caption.isNotEmpty())
    {
        group->SetCaption (caption + ":");
        shift = captionShift;
    }
    if (colour != 0)
        group->GetCaptionLabel().setColour (juce::Label::textColourId, opaque (colour));

    double stored = value;
    if (texts.isEmpty())
    {
        group->AddButton ({}, value != 0, false, itemWidth (width));
        // Any value other than 0 is stored as 1, the same number ToggleChanged writes when the box
        // is ticked.
        stored = value != 0 ? 1.0 : 0.0;
    }
    else
    {
        // In a group the width applies to each button, not to the whole item: 0 gives 60 and a
        // negative width gives 100.
        const int w = width == 0 ? choiceWidthDefault : (width < 0 ? choiceWidthWide : width);
        for (int i = 0; i < texts.size(); ++i)
            group->AddButton (texts[i], i + 1 == value, true, w);
    }
    const auto p = resolvePosition (x, y);
    const int groupWidth = group->preferredWidth, groupHeight = group->preferredHeight;
    group->setBounds (p.x + shift, p.y, shift + groupWidth, groupHeight);
    return addItem (group, group, stored, p.x, p.y, shift + groupWidth, groupHeight);
}

int Comp_DlgCustom::AddInput (const juce::String& caption, int32_t decimals, int32_t x, double value, double minimum,
                              double maximum, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    auto* slider = new MySlider();
    int shift = 0;
    if (caption.isNotEmpty())
    {
        slider->SetCaption (caption + ":");
        shift = captionShift;
    }
    if (colour != 0)
        slider->GetCaptionLabel().setColour (juce::Label::textColourId, opaque (colour));

    // Two decimals give a step of 0.01, none a step of 1.
    const double gridStep = std::pow (10.0, -decimals);
    slider->SetRange (minimum, maximum, gridStep, gridStep, maximum);
    slider->SetValue (std::isfinite (value) ? value : 0.0);

    const int w = itemWidth (width);
    const int h = itemHeight (height, slider->preferredHeight);
    slider->preferredWidth = w;
    slider->preferredHeight = h;
    const auto p = resolvePosition (x, y);
    slider->setBounds (p.x + shift, p.y, w, h);
    return addItem (slider, slider, slider->GetValue(), p.x, p.y, w, h);
}

int Comp_DlgCustom::AddImage (const juce::Image& image, const juce::String& name, int32_t x, int32_t y, int32_t width,
                              int32_t height)
{
    auto* picture = new MyImage (name, image);
    const int w = width <= 0 ? image.getWidth() : width;
    const int h = height <= 0 ? image.getHeight() : height;
    const auto p = resolvePosition (x, y);
    picture->setBounds (p.x, p.y, w, h);
    return addItem (picture, nullptr, std::numeric_limits<double>::quiet_NaN(), p.x, p.y, w, h);
}

void Comp_DlgCustom::FitToContent()
{
    // Adding items enlarges only the content fields; the bounds keep the constructor's size until
    // this call.
    setBounds (0, 0, contentWidth, contentHeight);
}

double Comp_DlgCustom::GetValue (int index) const
{
    return index >= 0 && index < values.size() ? values.getUnchecked (index)
                                               : std::numeric_limits<double>::quiet_NaN();
}

void Comp_DlgCustom::ValueChangedDouble (MyBaseComp* sender, double value)
{
    // The tag is the item's index, and the range check ignores a sender whose tag matches no
    // stored value.
    const int i = sender->tag;
    if (i >= 0 && i < values.size())
        values.set (i, value);
}

void Comp_DlgCustom::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    const int i = sender->tag;
    if (i < 0 || i >= values.size())
        return;
    // Switching a radio group from text 1 to text 3 can report the two changes in either order. If
    // 3 turns on first, the later off from 1 finds 3 stored and leaves it; if 1 turns off first,
    // the value goes to 0 and then to 3. A single check box has index 0, so it yields 1 or 0.
    if (state == 1)
        values.set (i, index + 1);
    else if (values.getUnchecked (i) == index + 1)
        values.set (i, 0.0);
}
