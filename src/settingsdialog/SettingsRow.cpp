/*
 * Builds the rows of a settings page's table as plain data. Each builder starts from a common row,
 * fills in what its control needs and returns it by value, after which chained modifiers adjust
 * it. Captions, keys and ids are kept as bare pointers, so the strings passed in, normally
 * literals, must outlive the row.
 */
#include "settingsdialog/SettingsRow.h"

namespace
{
// A null caption becomes an empty string, but a null key is kept, because GetName uses it to tell
// that the row has no setting of its own.
SettingsRow make (SettingsRow::Control control, const char* caption, const char* key, int index)
{
    SettingsRow row;
    row.control = control;
    row.caption = caption != nullptr ? caption : "";
    row.key = key;
    row.index = index;
    return row;
}
}

SettingsRow SettingsRow::Heading (const char* textKey) { return make (Control::heading, textKey, nullptr, -1); }
SettingsRow SettingsRow::Separator() { return make (Control::separator, "", nullptr, -1); }
SettingsRow SettingsRow::Label (const char* captionKey) { return make (Control::label, captionKey, nullptr, -1); }
SettingsRow SettingsRow::TextLabel (const char* textKey)
{
    auto row = make (Control::label, "", nullptr, -1);
    row.labelText = textKey != nullptr ? textKey : "";
    // With neither key nor caption, the row would have an empty name; the text key serves as its
    // id instead.
    row.id = textKey;
    return row;
}

SettingsRow SettingsRow::Slider (const char* captionKey, const char* key, int index) { return make (Control::slider, captionKey, key, index); }

SettingsRow SettingsRow::CheckBox (const char* captionKey, const char* key, const char* toggleKey, int index)
{
    auto row = make (Control::checkBox, captionKey, key, index);
    row.toggleText = toggleKey != nullptr ? toggleKey : "";
    return row;
}

SettingsRow SettingsRow::Choices (const char* captionKey, const char* key, std::vector<Choice> choices)
{
    auto row = make (Control::choice, captionKey, key, -1);
    row.choices = std::move (choices);
    return row;
}

SettingsRow SettingsRow::Direction (const char* captionKey, const char* key, int index)
{
    auto row = make (Control::direction, captionKey, key, index);
    // Replaces the general toggle width of 110; a later ToggleWidth call still overrides it.
    row.toggleWidth = 40;
    return row;
}

SettingsRow SettingsRow::ComboBox (const char* captionKey, const char* key, std::vector<Choice> items, int index)
{
    auto row = make (Control::comboBox, captionKey, key, index);
    row.choices = std::move (items);
    return row;
}

SettingsRow SettingsRow::Text (const char* captionKey, const char* key) { return make (Control::text, captionKey, key, -1); }
SettingsRow SettingsRow::TextMulti (const char* captionKey, const char* key) { return make (Control::textMulti, captionKey, key, -1); }
SettingsRow SettingsRow::Colour (const char* captionKey, const char* key) { return make (Control::colour, captionKey, key, -1); }
SettingsRow SettingsRow::IPAddress (const char* captionKey, const char* key) { return make (Control::ipAddress, captionKey, key, -1); }

SettingsRow SettingsRow::Button (const char* textKey, Hook onClick)
{
    auto row = make (Control::button, textKey, nullptr, -1);
    // The click handler occupies the same member that After sets, so calling After on a button row
    // replaces its click action.
    row.hook = std::move (onClick);
    row.width = 100;
    row.height = 22;
    return row;
}

// The row itself has no key, since each toggle carries its own; its name is therefore the caption
// unless Id is called.
SettingsRow SettingsRow::CheckBoxes (const char* captionKey, std::vector<Toggle> toggles)
{
    auto row = make (Control::checkBoxes, captionKey, nullptr, -1);
    row.toggles = std::move (toggles);
    return row;
}

SettingsRow SettingsRow::CheckBoxes (const char* captionKey, const char* key, int first, std::vector<juce::String> texts)
{
    std::vector<Toggle> toggles;
    // Text i is bound to element first + i: three texts with first 3 use elements 3, 4 and 5.
    // Width 0 leaves each box at the row's toggle width.
    for (size_t i = 0; i < texts.size(); ++i)
        toggles.push_back ({ texts[i], key, first + (int) i, 0 });
    auto row = CheckBoxes (captionKey, std::move (toggles));
    // The name is the bare key without first, so two such rows over one key on a page need
    // distinct names through Id.
    row.id = key;
    return row;
}

SettingsRow SettingsRow::Slider3 (const char* captionKey, const char* key, int first)
{
    return make (Control::slider3, captionKey, key, first);
}

SettingsRow SettingsRow::Group (const char* captionKey) { return make (Control::group, captionKey, nullptr, -1); }

// Returns the row itself for chaining. When called on a builder's temporary, the reference lasts
// only to the end of that expression, so the row must be copied into its table there.
SettingsRow& SettingsRow::Range (double minimum, double maximum, double interval, double step, double dragSpan,
                                 double defaultValue)
{
    range = { minimum, maximum, interval, step, dragSpan, defaultValue };
    return *this;
}

SettingsRow& SettingsRow::InchRange (double minimum, double maximum, double interval, double step, double dragSpan,
                                     double defaultValue)
{
    inchRange = { minimum, maximum, interval, step, dragSpan, defaultValue };
    // The flag is needed because an unset inchRange already holds ordinary looking limits, -100 to
    // 100.
    hasInchRange = true;
    return *this;
}

// An index of 0 or more is appended to the key: "fsSpindleMax" with index 2 gives "fsSpindleMax2",
// with -1 just "fsSpindleMax". Changing a row's index thus changes the name it is found by, unless
// an id is set.
juce::String SettingsRow::GetName() const
{
    if (id != nullptr)
        return id;
    if (key != nullptr)
        return index >= 0 ? juce::String (key) + juce::String (index) : juce::String (key);
    return caption;
}
