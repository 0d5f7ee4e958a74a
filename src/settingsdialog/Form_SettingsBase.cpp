/*
 * Builds a settings page from a table of rows and keeps the widgets and the dialog's copy of the
 * record in step. A row goes through AddRow and AddOwnWidget into configure, which sets the widget
 * up and calls load to show the stored value; the resulting Bound then joins the shared rows list.
 * A widget's report travels the other way: a listener operation looks up the Bound by widget
 * pointer, converts the value and hands a write to store, which snapshots the copy, writes, checks
 * and runs the hook. ToDisplay and FromDisplay sit between the two directions and have to stay
 * inverse to each other. Settings must be non-null before a row is added, because load
 * dereferences it.
 */
#include "settingsdialog/Form_SettingsBase.h"

#include "core/AppServices.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "shell/look/Fonts.h"
#include "widgets/MyButton.h"
#include "widgets/MyColorPicker.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyIPComponent.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"
#include "widgets/MyTextEditor.h"
#include "widgets/MyTextMulti.h"

#include <cmath>
#include <limits>
#include <exception>

namespace
{
constexpr double mmPerInch = 25.4;
constexpr double kWPerHorsepower = 0.745699872;
constexpr double newtonMetresPerOunceInch = 0.0070615518333333;
constexpr float headingFontHeight = 17.0f;
constexpr int titleHeight = 22, titleY = 15, titleMarginRight = 170;
constexpr int spacingAfterLabel = 6, spacing = 11;
constexpr int unitsGap = 4, unitsWidth = 100;

// Indices 3 to 5 are the rotary axes, whose values are angles: index 2 is converted between mm and
// inches, index 4 is not. The index is consulted for the axis units only, so a plain length at
// index 4 is still converted.
bool isRotaryAxis (int index) { return index >= 3 && index <= 5; }

// An empty key gives an empty caption rather than a lone colon.
juce::String captionText (const char* key)
{
    return key == nullptr || *key == 0 ? juce::String() : Corvantix::Translate (key) + ":";
}

// Rethrows the captured exception to get its type back, which is the standard way to read an
// exception_ptr. The pointer must not be null; the callers pass current_exception() from inside a
// catch block.
juce::String describe (std::exception_ptr failure)
{
    try
    {
        std::rethrow_exception (failure);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}
}

Form_SettingsBase::Form_SettingsBase (Form_Settings* o, const juce::String& titlePath)
    : owner (o), settings (o != nullptr ? o->GetSettings() : nullptr)
{
    jassert (settings != nullptr);
    setWantsKeyboardFocus (true);
    title.setFont (Corvantix::CreateTitleFont());
    title.setJustificationType (juce::Justification::centredLeft);
    const auto text = Corvantix::Translate (titlePath);
    // A title path is cut to the part after its last colon, so "Machine: Axes" shows as "Axes".
    // The cut is made after translation, on the translated text.
    title.setText (text.containsChar (':') ? text.fromLastOccurrenceOf (":", false, false).trim() : text,
                   juce::dontSendNotification);
    addAndMakeVisible (title);
    addAndMakeVisible (separator);
}

Form_SettingsBase::~Form_SettingsBase() = default;

//==============================================================================
void Form_SettingsBase::resized()
{
    // Walks the children in the order they were added, which is therefore the order on the page.
    // The final setBounds can change the height and so make JUCE call resized again; the second
    // pass arrives at the same y and the recursion ends there.
    const int w = getWidth();
    title.setBounds (columnX, titleY, juce::jmax (0, w - titleMarginRight), titleHeight);

    int y = firstY;
    int budget = heightBudget;
    // Hands out vertical room until the budget is used up. What goes into y leaves the budget, so
    // y + budget stays at 48 + 2967 = 3015 and the page cannot grow past that height. Code that
    // moves y has to change the budget by the same amount.
    auto take = [&budget] (int amount) {
        const int taken = juce::jmin (amount, budget);
        budget -= taken;
        return taken;
    };

    for (auto* child : getChildren())
    {
        if (child == nullptr || ! child->isVisible())
            continue;
        if (auto* widget = dynamic_cast<MyBaseComp*> (child))
        {
            // The offset applies before the widget is placed and shifts the rows below it as well.
            // With y at 100, an offset of -31 puts the widget at 69 and adds 31 to the budget.
            if (const int offset = widget->GetOffsetY(); offset != 0)
            {
                // A negative offset moves the widget up into the previous row and gives the room back.
                const int moved = offset > 0 ? take (offset) : offset;
                if (offset < 0)
                    budget -= offset;
                y += moved;
            }
            const int height = juce::jmin (widget->preferredHeight, budget);
            // A preferred width of 0 means the widget fills the column: on a page 700 wide it gets
            // 700 - 170 = 530. Such a widget ignores its x offset and has no units label placed
            // beside it.
            if (widget->preferredWidth == 0)
            {
                child->setBounds (columnX, y, juce::jmax (0, w - titleMarginRight), height);
            }
            else
            {
                const int x = columnX + widget->GetOffsetX();
                child->setBounds (x, y, widget->preferredWidth, widget->preferredHeight);
                // The units label is a child of the page only when AddOwnWidget found a text to
                // show, so the parent test skips the others. It starts 4 px inside the control's
                // right edge: for a control 200 wide without offset, at 150 + 200 - 4 = 346.
                if (auto& units = widget->GetUnitsLabel(); units.getParentComponent() == this)
                    units.setBounds (x + widget->preferredWidth - unitsGap, y, unitsWidth, widget->preferredHeight);
            }
            y += take (widget->preferredHeight);
            y += take (dynamic_cast<MyLabel*> (child) != nullptr ? spacingAfterLabel : spacing);
            continue;
        }
        // The title and the units labels are children of the page too, but have their places
        // already and take no room in the column.
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            continue;
        // Other components a page adds keep their own x, width and height and are only moved down
        // the column.
        const int height = juce::jmin (child->getHeight(), budget);
        child->setBounds (child->getX(), y, child->getWidth(), height);
        y += take (height);
        y += take (spacing);
    }
    setBounds (getX(), getY(), w, y);
}

//==============================================================================
juce::String Form_SettingsBase::getUnitsSuffix() const
{
    return IsInchMode() ? "in" : "mm";
}

bool Form_SettingsBase::IsInchMode() const
{
    return settings != nullptr && settings->units == 1;
}

double Form_SettingsBase::toDisplayUnits (double mm) const
{
    return IsInchMode() ? mm / mmPerInch : mm;
}

double Form_SettingsBase::fromDisplayUnits (double shown) const
{
    return IsInchMode() ? shown * mmPerInch : shown;
}

double Form_SettingsBase::ToDisplay (const SettingsRow& row, double stored) const
{
    using Unit = SettingsRow::Unit;
    const bool rotary = isRotaryAxis (row.index);
    switch (row.unit)
    {
        case Unit::none: return stored;
        case Unit::length: return toDisplayUnits (stored);
        case Unit::axisLength: return rotary ? stored : toDisplayUnits (stored);
        case Unit::speed: return toDisplayUnits (stored * 60.0);
        case Unit::feed: return toDisplayUnits (stored);
        case Unit::axisSpeed: return rotary ? stored * 60.0 : toDisplayUnits (stored * 60.0);
        case Unit::percent: return stored * 100.0;
        case Unit::degrees: return juce::radiansToDegrees (stored);
        case Unit::power: return IsInchMode() ? stored / kWPerHorsepower : stored;
        case Unit::torque: return IsInchMode() ? stored / newtonMetresPerOunceInch : stored;
        // The remainder is dropped: 12999 is shown as 12, and storing a shown 12 gives 12000.
        case Unit::thousands: return std::trunc (stored / 1000.0);
        case Unit::acceleration: return toDisplayUnits (stored);
        case Unit::axisAcceleration: return rotary ? stored : toDisplayUnits (stored);
        // A count per length grows with the length unit.
        case Unit::axisPerLength: return rotary ? stored : fromDisplayUnits (stored);
    }
    return stored;
}

// Undoes ToDisplay case by case: 60 in/min becomes 1524 mm/min and then 25.4 mm/s. The result is
// neither rounded nor limited here; ValueChangedDouble does that on the stored value.
double Form_SettingsBase::FromDisplay (const SettingsRow& row, double shown) const
{
    using Unit = SettingsRow::Unit;
    const bool rotary = isRotaryAxis (row.index);
    switch (row.unit)
    {
        case Unit::none: return shown;
        case Unit::length: return fromDisplayUnits (shown);
        case Unit::axisLength: return rotary ? shown : fromDisplayUnits (shown);
        case Unit::speed: return fromDisplayUnits (shown) / 60.0;
        case Unit::feed: return fromDisplayUnits (shown);
        case Unit::axisSpeed: return (rotary ? shown : fromDisplayUnits (shown)) / 60.0;
        case Unit::percent: return shown / 100.0;
        case Unit::degrees: return juce::degreesToRadians (shown);
        case Unit::power: return IsInchMode() ? shown * kWPerHorsepower : shown;
        case Unit::torque: return IsInchMode() ? shown * newtonMetresPerOunceInch : shown;
        case Unit::thousands: return shown * 1000.0;
        case Unit::acceleration: return fromDisplayUnits (shown);
        case Unit::axisAcceleration: return rotary ? shown : fromDisplayUnits (shown);
        // The conversion runs opposite to that of a length: 100 steps per mm are shown as 2540 per
        // inch, and 2540 / 25.4 gives the 100 back.
        case Unit::axisPerLength: return rotary ? shown : toDisplayUnits (shown);
    }
    return shown;
}

juce::String Form_SettingsBase::GetUnitsText (const SettingsRow& row) const
{
    using Unit = SettingsRow::Unit;
    // A text given in the row wins over the one derived from its unit. The pointer is dereferenced
    // without a test, so a row without a text needs an empty string here, not null.
    if (*row.unitsText != 0)
        return juce::String (juce::CharPointer_UTF8 (row.unitsText));   // a units text may be UTF-8 ("µs")
    const bool rotary = isRotaryAxis (row.index);
    switch (row.unit)
    {
        case Unit::none: return {};
        case Unit::length: return getUnitsSuffix();
        // The degree sign is spelled as UTF-8 bytes and passed through CharPointer_UTF8, because
        // juce::String's plain char constructor takes ASCII only.
        case Unit::axisLength: return rotary ? juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")) : getUnitsSuffix();
        case Unit::speed:
        case Unit::feed: return getUnitsSuffix() + "/min";
        case Unit::axisSpeed: return rotary ? juce::String (juce::CharPointer_UTF8 ("\xc2\xb0/min")) : getUnitsSuffix() + "/min";
        case Unit::percent: return "%";
        case Unit::degrees: return juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
        case Unit::power: return IsInchMode() ? "HP" : "kW";
        case Unit::torque: return IsInchMode() ? "oz/in" : "Nm";
        case Unit::thousands: return "x1000";
        case Unit::acceleration: return getUnitsSuffix() + juce::String (juce::CharPointer_UTF8 ("/s\xc2\xb2"));
        case Unit::axisAcceleration:
            return (rotary ? juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")) : getUnitsSuffix())
                   + juce::String (juce::CharPointer_UTF8 ("/s\xc2\xb2"));
        case Unit::axisPerLength:
            return "st/" + (rotary ? juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")) : getUnitsSuffix());
    }
    return {};
}

//==============================================================================
MyBaseComp* Form_SettingsBase::AddRow (SettingsRow row)
{
    using Control = SettingsRow::Control;
    std::unique_ptr<MyBaseComp> widget;
    switch (row.control)
    {
        case Control::heading:
        {
            // The caption of a heading row becomes the label's text and the label's own caption
            // stays empty. configure leaves headings, labels and buttons uncaptioned, so their
            // texts have to be set here.
            auto label = std::make_unique<MyLabel>();
            label->SetCaption ({});
            label->setFont (Corvantix::CreateUIFontBold (headingFontHeight));
            label->SetText (Corvantix::Translate (row.caption));
            widget = std::move (label);
            break;
        }
        case Control::label:
        {
            auto label = std::make_unique<MyLabel>();
            label->SetCaption (captionText (row.caption));
            if (row.labelText.isNotEmpty())
                label->SetText (Corvantix::Translate (row.labelText));
            widget = std::move (label);
            break;
        }
        case Control::separator: widget = std::make_unique<MySeparatorH>(); break;
        case Control::slider: widget = std::make_unique<MySlider>(); break;
        case Control::checkBox:
        case Control::checkBoxes:
        case Control::choice:
        case Control::direction: widget = std::make_unique<MyRadioButton>(); break;
        case Control::comboBox: widget = std::make_unique<MyComboBox>(); break;
        case Control::text: widget = std::make_unique<MyTextEditor>(); break;
        case Control::textMulti: widget = std::make_unique<MyTextMulti>(); break;
        case Control::colour: widget = std::make_unique<MyColorPicker>(); break;
        case Control::ipAddress: widget = std::make_unique<MyIPComponent>(); break;
        case Control::slider3: widget = std::make_unique<MySlider3>(); break;
        case Control::button:
        {
            auto button = std::make_unique<MyButton>();
            button->SetButtonText (Corvantix::Translate (row.caption));
            // The inner button takes the row's size here; configure later gives the surrounding
            // widget the same figures as its preferred size where they are above 0.
            button->GetButton().setSize (row.width, row.height);
            widget = std::move (button);
            break;
        }
        case Control::group: break;
    }
    // A group row's widget comes from the page (AddOwnWidget).
    jassert (widget != nullptr);
    // Without assertions, a group row given to AddRow ends here: null is returned and nothing is
    // added to the page.
    if (widget == nullptr)
        return nullptr;
    return AddOwnWidget (std::move (row), std::move (widget));
}

// Takes ownership of the widget, binds it and adds it as the next row of the column. The widget
// must also derive from juce::Component, since it becomes a child of the page. Ownership rests
// with the Bound; JUCE's child list holds plain pointers.
MyBaseComp* Form_SettingsBase::AddOwnWidget (SettingsRow row, std::unique_ptr<MyBaseComp> widget)
{
    using Control = SettingsRow::Control;
    auto* component = dynamic_cast<juce::Component*> (widget.get());
    jassert (component != nullptr);
    // Both flags are copied out first because the row is moved into configure below.
    const bool visible = row.visible;
    const bool previousRow = row.previousRow;

    // The three numbers of a slider3 row are parts bound to three elements.
    std::vector<SettingsRow> parts;
    // The cast is unchecked, so a row with this control must come with a MySlider3. Each part is a
    // copy of the row with its own index, a base index of 3 giving 3, 4 and 5, and keeps the row's
    // check and hook, so a change of one number runs them.
    if (row.control == Control::slider3)
    {
        auto& triple = static_cast<MySlider3&> (*widget);
        const auto caption = [&row] (size_t i) { return i < row.subCaptions.size() ? row.subCaptions[i] : juce::String(); };
        triple.SetCaptions (caption (0), caption (1), caption (2));
        for (int i = 0; i < 3; ++i)
        {
            auto part = row;
            part.control = Control::slider;
            part.caption = "";
            part.index = row.index + i;
            part.id = nullptr;
            parts.push_back (std::move (part));
        }
        // The key moves into the id when there is none, and the group row itself is left without a
        // key. Loading and storing are done by the three parts.
        row.id = row.id != nullptr ? row.id : row.key;
        row.key = nullptr;
    }

    auto b = configure (std::move (row), *widget, false);
    b->owned = std::move (widget);
    // Goes back by just what resized added for the previous widget, its height plus the gap after
    // it. After a slider 20 high that is -(20 + 11) = -31, after a label of that height -(20 + 6)
    // = -26. This replaces an offset set before, and has to use the same spacings as resized.
    if (previousRow && lastTopLevel != nullptr)
        b->widget->SetOffsetY (-(lastTopLevel->preferredHeight
                                 + (dynamic_cast<MyLabel*> (lastTopLevel) != nullptr ? spacingAfterLabel : spacing)));

    auto* result = b->widget;
    auto& units = result->GetUnitsLabel();
    units.setText (GetUnitsText (b->row), juce::dontSendNotification);
    // The page places the units label after the control itself, and only
    // where there is a unit to show: an empty label, 100 px wide, would lie
    // over whatever the row holds to the right of the control (an enable box
    // and the field after it). The text is only shown, so it takes no clicks
    // either: a field that it reaches into keeps the whole of its own area.
    units.attachToComponent (nullptr, false);
    units.setInterceptsMouseClicks (false, false);
    if (result->preferredWidth > 0 && units.getText().isNotEmpty())
    {
        addChildComponent (units);
        units.setVisible (visible);
    }

    // addChildComponent leaves the visibility alone, so a hidden row does not flash up before
    // setVisible decides.
    addChildComponent (component);
    component->setVisible (visible);
    rows.push_back (std::move (b));
    lastTopLevel = result;

    // The parts are bound after the group row has entered the list, as rows of their own. They are
    // not added as children of the page, and lastTopLevel stays on the whole widget, so a
    // following row placed on the same line measures against that.
    if (auto* triple = dynamic_cast<MySlider3*> (result))
    {
        if (const auto unitsText = GetUnitsText (rows.back()->row); unitsText.isNotEmpty())
            triple->SetUnitsText (unitsText);
        MySlider* fields[] = { &triple->first, &triple->second, &triple->third };
        for (size_t i = 0; i < parts.size(); ++i)
            BindPart (std::move (parts[i]), *fields[i]);
    }
    return result;
}

// The Bound does not own the part, so the widget holding it must live as long as the page uses its
// rows: LoadRows goes through the stored pointer.
MyBaseComp* Form_SettingsBase::BindPart (SettingsRow row, MyBaseComp& part)
{
    auto b = configure (std::move (row), part, true);
    auto* result = b->widget;
    rows.push_back (std::move (b));
    return result;
}

// Sets a widget up from its row and fills it, for whole rows and parts alike. The Bound enters the
// list only after this returns, so a report sent during the set-up finds no row in the base's
// listener operations and writes nothing.
std::unique_ptr<Form_SettingsBase::Bound> Form_SettingsBase::configure (SettingsRow row, MyBaseComp& widget, bool part)
{
    using Control = SettingsRow::Control;
    auto b = std::make_unique<Bound>();
    b->field = SettingsFieldRef (row.key, row.index);
    b->also = SettingsFieldRef (row.alsoKey, row.index);
    // A table that names a key the record lacks is a programming error.
    jassert (row.key == nullptr || b->field.IsValid());
    // One field is added per toggle, even for one without a key, so that a toggle's index is also
    // the index of its field in load and ToggleChanged.
    for (const auto& t : row.toggles)
    {
        b->toggleFields.emplace_back (t.key, t.index);
        jassert (t.key == nullptr || b->toggleFields.back().IsValid());
    }

    const bool captioned = row.control != Control::heading && row.control != Control::label
                           && row.control != Control::button;
    // A part without a caption keeps what its owner gave it, while a whole row without one is set
    // to an empty caption.
    if (captioned && (! part || *row.caption != 0))
        widget.SetCaption (row.colon || *row.caption == 0 ? captionText (row.caption) : Corvantix::Translate (row.caption));

    auto* component = dynamic_cast<juce::Component*> (&widget);
    jassert (component != nullptr);

    // The toggles first: AddButton sets the preferred width, which the row may override.
    if (auto* toggles = dynamic_cast<MyRadioButton*> (&widget))
    {
        const auto text = [] (const juce::String& key) { return key.isEmpty() ? juce::String() : Corvantix::Translate (key); };
        if (row.control == Control::checkBox)
            toggles->AddButton (text (row.toggleText), false, true, row.toggleWidth);
        else if (row.control == Control::checkBoxes)
            for (const auto& t : row.toggles)
                toggles->AddButton (text (t.text), false, false, t.width > 0 ? t.width : row.toggleWidth);
        else if (row.control == Control::choice)
            for (const auto& c : row.choices)
                toggles->AddButton (row.translateItems ? text (c.text) : c.text, false, true,
                                    c.width > 0 ? c.width : row.toggleWidth);
        else if (row.control == Control::direction)
            for (const char* sign : { "-", "+" })
                toggles->AddButton (sign, false, false, row.toggleWidth);
    }
    if (auto* combo = dynamic_cast<MyComboBox*> (&widget))
        for (const auto& c : row.choices)
            combo->addItem (row.translateItems ? Corvantix::Translate (c.text) : c.text, c.value);
    // The row's own limit comes first. Otherwise the limit is one less than the field's text size,
    // so a size of 64 allows 63 characters; a field that is not text gives 0.
    if (auto* text = dynamic_cast<MyTextEditor*> (&widget))
        text->setInputRestrictions (row.maxLength > 0 ? row.maxLength : juce::jmax (0, b->field.IsText() ? b->field.GetTextSize() - 1 : 0));
    if (auto* multi = dynamic_cast<MyTextMulti*> (&widget))
    {
        multi->SetMaxLength (row.maxLength > 0 ? row.maxLength : juce::jmax (0, b->field.IsText() ? b->field.GetTextSize() - 1 : 0));
        multi->SetMaxLineLength (0);
        multi->SetMaxLines (0);
    }
    if (auto* picker = dynamic_cast<MyColorPicker*> (&widget))
    {
        picker->hsluvAllowed = row.hsl;
        picker->alphaShown = row.alphaShown;
    }
    if (auto* slider = dynamic_cast<MySlider*> (&widget); slider != nullptr && ! row.menu)
        slider->SetPopupMenuEnabled (false);

    // A part's place and size belong to the widget around it. For a whole row, a width or height
    // of 0 keeps what the widget chose for itself.
    if (! part)
    {
        if (row.width > 0)
            widget.preferredWidth = row.width;
        if (row.height > 0)
            widget.preferredHeight = row.height;
        widget.SetOffsetX (row.offsetX);
    }

    // A group widget is not connected here: a page that needs its reports sets the listener itself
    // and binds the inner controls with BindPart.
    if (row.control != Control::heading && row.control != Control::label && row.control != Control::separator
        && row.control != Control::group)
        widget.SetListener (this);
    component->setEnabled (row.enabled);

    // The row is moved away only after its last use above, and load comes last because it reads
    // the row, widget and part flag from the Bound.
    b->row = std::move (row);
    b->widget = &widget;
    b->part = part;
    load (*b);
    return b;
}

void Form_SettingsBase::AddRows (std::vector<SettingsRow> table)
{
    for (auto& row : table)
        AddRow (std::move (row));
}

// Compares pointers and returns null for a widget that belongs to no row. The Bounds live on the
// heap, so a returned pointer stays good when the list grows.
Form_SettingsBase::Bound* Form_SettingsBase::find (const MyBaseComp* widget) const
{
    for (const auto& b : rows)
        if (b->widget == widget)
            return b.get();
    return nullptr;
}

// With duplicate names the row added first wins.
MyBaseComp* Form_SettingsBase::FindWidget (const juce::String& name) const
{
    for (const auto& b : rows)
        if (b->row.GetName() == name)
            return b->widget;
    return nullptr;
}

const SettingsRow* Form_SettingsBase::FindRow (const MyBaseComp* widget) const
{
    const auto* b = find (widget);
    return b != nullptr ? &b->row : nullptr;
}

void Form_SettingsBase::LoadRows()
{
    for (auto& b : rows)
        load (*b);
}

// Shows the stored value of one row. A load function of the row replaces the standard handling
// altogether. The casts below are unchecked and rely on the widget being of the type AddRow makes
// for that control, which also binds widgets passed to AddOwnWidget and BindPart.
void Form_SettingsBase::load (Bound& b)
{
    using Control = SettingsRow::Control;
    const auto& row = b.row;
    auto& s = *settings;
    if (row.load)
    {
        row.load (*this, row, *b.widget);
        return;
    }
    // Decides when a number counts as on. A stored -1 is on for negative and nonZero but off for
    // one; a stored 2 is on for nonZero only.
    const auto ticked = [&row] (double value) {
        switch (row.ticked)
        {
            case SettingsRow::Ticked::one: return value == 1.0;
            case SettingsRow::Ticked::negative: return value < 0.0;
            case SettingsRow::Ticked::nonZero: break;
        }
        return value != 0.0;
    };
    // Handled before the test of the main field, because these rows read their toggle fields and
    // may have no key of their own.
    if (row.control == Control::checkBoxes)
    {
        for (size_t i = 0; i < b.toggleFields.size(); ++i)
            if (b.toggleFields[i].IsValid())
                static_cast<MyRadioButton&> (*b.widget).SetToggleState ((int) i, ticked (b.toggleFields[i].GetNumber (s)));
        return;
    }
    if (! b.field.IsValid())
        return;

    const double stored = b.field.IsText() ? 0.0 : b.field.GetNumber (s);
    switch (row.control)
    {
        case Control::slider:
        {
            auto& slider = static_cast<MySlider&> (*b.widget);
            // Ranges are given in shown units, so a default from the record is converted before it
            // joins them. A NaN default passes through the conversion as NaN.
            auto r = IsInchMode() && row.hasInchRange ? row.inchRange : row.range;
            if (row.defaultFromRecord)
                r.defaultValue = ToDisplay (row, RecordDefault (row.key, row.index));
            slider.SetRange (r.minimum, r.maximum, r.interval, r.step, r.dragSpan, r.defaultValue);
            slider.SetValue (ToDisplay (row, stored));
            if (! b.part)
                slider.SetUnitsText (GetUnitsText (row));
            break;
        }
        case Control::checkBox: static_cast<MyRadioButton&> (*b.widget).SetToggleState (0, ticked (stored)); break;
        // A stored value that matches no choice leaves the toggles off.
        case Control::choice:
            for (size_t i = 0; i < row.choices.size(); ++i)
                static_cast<MyRadioButton&> (*b.widget).SetToggleState ((int) i, stored == (double) row.choices[i].value);
            break;
        case Control::direction:
            static_cast<MyRadioButton&> (*b.widget).SetToggleState (0, stored < 0.0);
            static_cast<MyRadioButton&> (*b.widget).SetToggleState (1, stored > 0.0);
            break;
        case Control::comboBox: static_cast<MyComboBox&> (*b.widget).SetSelectedId ((int) stored); break;
        case Control::text: static_cast<MyTextEditor&> (*b.widget).SetText (b.field.GetText (s)); break;
        case Control::textMulti: static_cast<MyTextMulti&> (*b.widget).SetText (b.field.GetText (s)); break;
        case Control::colour: static_cast<MyColorPicker&> (*b.widget).SetColour ((uint32_t) stored); break;
        case Control::ipAddress:
            // Goes through int32_t because ValueChangedInt stores addresses as signed numbers, and
            // converting a negative double straight to an unsigned type is undefined in C++. A
            // stored -1 becomes 0xffffffff.
            static_cast<MyIPComponent&> (*b.widget).SetAddress ((uint32_t) (int32_t) stored);
            break;
        case Control::heading:
        case Control::separator:
        case Control::label:
        case Control::button:
        case Control::checkBoxes:
        case Control::slider3:
        case Control::group: break;
    }
}

// Reads the default out of its text form. "index" stands for the element's own index, and texts
// starting with = or a quote have no plain number and give NaN. In a list the index is held within
// bounds: "1,2,3" gives 3 for index 5 and 1 for index -1. A single value serves every index, and
// "0x10" is read as 16.
double Form_SettingsBase::RecordDefault (const char* key, int index)
{
    const SettingsFieldRef field (key, index);
    if (! field.IsValid() || field.GetInfo().defaults == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    const juce::String text (field.GetInfo().defaults);
    if (text == "index")
        return juce::jmax (0, index);
    if (text.startsWithChar ('=') || text.startsWithChar ('"'))
        return std::numeric_limits<double>::quiet_NaN();
    const auto values = juce::StringArray::fromTokens (text, ",", {});
    const auto& value = values.size() > 1 ? values[juce::jlimit (0, values.size() - 1, index)] : values[0];
    return value.trim().startsWithIgnoreCase ("0x") ? (double) value.trim().substring (2).getHexValue64()
                                                    : value.getDoubleValue();
}

//==============================================================================
bool Form_SettingsBase::Guarded (const juce::String& what, const std::function<void()>& change)
{
    // The whole record is copied, so the change may touch several settings and is still undone as
    // one.
    const auto before = std::make_unique<SettingsStruct> (*settings);
    try
    {
        change();
        return true;
    }
    catch (...)
    {
        const auto why = describe (std::current_exception());
        *settings = *before;
        LoadRows();
        reportFault (what, why);
        return false;
    }
}

// The order matters: the check sees the record with the new value in it, and the hook runs only
// once the check has accepted it. The snapshot is taken before the write so that both ways out can
// go back to it.
void Form_SettingsBase::store (Bound& b, const std::function<void (SettingsStruct&)>& write)
{
    const auto before = std::make_unique<SettingsStruct> (*settings);
    const juce::String what = b.row.GetName();
    try
    {
        write (*settings);
        if (b.row.check)
        {
            const auto refused = b.row.check (*settings);
            if (refused.isNotEmpty())
            {
                *settings = *before;
                // A refusal comes before the hook, so reloading this one row is enough. After a
                // throw the hook may have changed other settings, and the whole page is reloaded.
                load (b);
                if (owner != nullptr)
                    owner->GetHost().ShowMessage ("Settings", refused);
                return;
            }
        }
        if (b.row.hook)
            b.row.hook (*this, b.row);
    }
    catch (...)
    {
        const auto why = describe (std::current_exception());
        *settings = *before;
        LoadRows();
        reportFault (what, why);
    }
}

void Form_SettingsBase::reportFault (const juce::String& what, const juce::String& why)
{
    // Without an owner there is no host to tell; the callers have put the copy back by then.
    if (owner == nullptr)
        return;
    auto& host = owner->GetHost();
    host.Log ("|!Settings page " + getName() + ", " + what + ": " + why + "; the change was undone");
    host.ShowMessage ("Settings", Corvantix::Translate ("The settings page failed; the change was undone:") + " "
                                      + what + " (" + why + ")");
}

//==============================================================================
void Form_SettingsBase::ButtonClicked (MyBaseComp* sender)
{
    auto* b = find (sender);
    if (b == nullptr || ! b->row.hook)
        return;
    // A button has no value to write. The empty write still gives its hook the snapshot, check and
    // error handling of a normal change.
    store (*b, [] (SettingsStruct&) {});
}

// Takes a number already in stored units. Both keys are written inside one guarded change, so a
// refusal or throw undoes them together. Capturing the pointer is fine because store runs the
// write before it returns.
void Form_SettingsBase::storeNumber (Bound& b, double stored)
{
    auto* bound = &b;
    store (b, [bound, stored] (SettingsStruct& s) {
        bound->field.SetNumber (s, stored);
        if (bound->also.IsValid())
            bound->also.SetNumber (s, stored);
    });
}

void Form_SettingsBase::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    using Control = SettingsRow::Control;
    auto* b = find (sender);
    if (b == nullptr)
        return;
    // A row's own storeInt comes before the test of the control type and gets the raw value,
    // without the opaque handling below.
    if (b->row.storeInt)
    {
        store (*b, [this, b, value] (SettingsStruct& s) { b->row.storeInt (*this, b->row, s, value); });
        return;
    }
    const auto control = b->row.control;
    if (control != Control::comboBox && control != Control::colour && control != Control::ipAddress)
        return;
    auto colour = (uint32_t) value;
    // Forces full alpha: 0x00112233 is stored as 0xff112233. Colours are stored unsigned, the
    // other values keep their sign, and load converts each back the same way.
    if (b->row.opaque)
        colour |= 0xff000000u;
    storeNumber (*b, control == Control::colour ? (double) colour : (double) value);
}

void Form_SettingsBase::ValueChangedDouble (MyBaseComp* sender, double value)
{
    using Rounding = SettingsRow::Rounding;
    auto* b = find (sender);
    if (b == nullptr || b->row.control != SettingsRow::Control::slider)
        return;
    // Converts first and rounds after, so the rounding applies to the stored unit and not to the
    // shown one. 2.5 becomes 3 with halfAwayFromZero and 2 with halfToEven, the latter under the
    // default floating-point rounding mode.
    double stored = FromDisplay (b->row, value);
    if (b->row.rounding == Rounding::halfAwayFromZero)
        stored = std::round (stored);
    else if (b->row.rounding == Rounding::halfToEven)
        stored = std::nearbyint (stored);
    // The lower limit comes after the rounding, so rounding cannot undercut it: with a limit of 1,
    // 0.4 rounds to 0 and is stored as 1.
    if (stored < b->row.atLeast)
        stored = b->row.atLeast;
    storeNumber (*b, stored);
}

void Form_SettingsBase::TextChanged (MyBaseComp* sender, const juce::String& text)
{
    auto* b = find (sender);
    if (b == nullptr || ! b->field.IsText())
        return;
    store (*b, [b, text] (SettingsStruct& s) { b->field.SetText (s, text); });
}

void Form_SettingsBase::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    using Control = SettingsRow::Control;
    auto* b = find (sender);
    if (b == nullptr)
        return;
    const auto& row = b->row;
    double stored = 0.0;
    switch (row.control)
    {
        case Control::checkBox:
            if (index != 0)
                return;
            stored = state != 0 ? row.onValue : row.offValue;
            break;
        case Control::checkBoxes:
        {
            if (! juce::isPositiveAndBelow (index, (int) b->toggleFields.size()))
                return;
            // The toggle has a field of its own, so this case stores directly and skips
            // storeNumber, which would write the row's main field.
            const auto field = b->toggleFields[(size_t) index];
            const double v = state != 0 ? row.onValue : row.offValue;
            store (*b, [field, v] (SettingsStruct& s) { field.SetNumber (s, v); });
            return;
        }
        case Control::choice:
            // The toggle that turns off in a radio group changes nothing.
            if (state == 0 || ! juce::isPositiveAndBelow (index, (int) row.choices.size()))
                return;
            stored = row.choices[(size_t) index].value;
            break;
        case Control::direction:
        {
            if (index != 0 && index != 1)
                return;
            // Index 0 is minus and index 1 is plus: turning minus on stores -1, turning the lit
            // sign off stores 0. The other sign is switched off here so that both are not lit
            // together; if the change is then refused, load sets the two from the stored number
            // again.
            stored = state == 0 ? 0.0 : (index == 0 ? -1.0 : 1.0);
            if (state != 0)
                static_cast<MyRadioButton&> (*b->widget).SetToggleState (1 - index, false);
            break;
        }
        default: return;
    }
    storeNumber (*b, stored);
}

// The base stores nothing from 64-bit reports; a page with such a widget has to override this.
void Form_SettingsBase::ValueChangedInt64 (MyBaseComp*, int64_t) {}
