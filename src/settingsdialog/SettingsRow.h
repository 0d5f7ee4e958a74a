#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <limits>
#include <vector>

class Form_SettingsBase;
class MyBaseComp;
struct SettingsStruct;

/** One row of a settings page's binding table: which widget it is, its
    caption (a translation key; the page base appends ":"), the setting it
    edits (a key of Settings.settings with its element index), how the value
    is converted between the record and the widget in millimetres and in
    inches, its range, how it is stored, where it sits, and an optional hook.

    The page base (Form_SettingsBase) builds the widget of every row, fills
    it from the dialog's settings copy, checks what the operator enters and
    stores it, all in the same way for every page; rows are written with the
    builder functions, one row per line of a page's table:

        SettingsRow::Slider ("Set/Machine/Spindle Max", "fsSpindleMax")
            .Range (0, 1000000, 0.1, 100, 10000, 24000).Units ("rpm").Width (120)

    Only pages with behaviour of their own add code beyond their table. */
class SettingsRow
{
public:
    enum class Control
    {
        heading,        ///< section heading: MyLabel in the bold font of height 17, no caption
        separator,      ///< MySeparatorH
        label,          ///< MyLabel showing a text, with caption
        slider,         ///< MySlider, a number
        checkBox,       ///< MyRadioButton with one toggle: 0 or 1
        choice,         ///< MyRadioButton in radio mode: toggle i stores choice value i
        direction,      ///< MyRadioButton "-" and "+": -1, 0 or 1
        comboBox,       ///< MyComboBox: the chosen item id
        text,           ///< MyTextEditor: a text field of the record
        textMulti,      ///< MyTextMulti: a text field of the record
        colour,         ///< MyColorPicker: an ARGB colour
        ipAddress,      ///< MyIPComponent: an IPv4 address, first octet in the lowest byte
        button,         ///< MyButton: runs the hook
        checkBoxes,     ///< MyRadioButton of independent boxes, each bound to its own setting
        slider3,        ///< MySlider3: three numbers, the row's index and the two after it
        group           ///< a widget the page makes itself (AddOwnWidget); its parts are bound with BindPart
    };

    /** How a number is shown: the record keeps millimetres, seconds, fractions and radians. */
    enum class Unit
    {
        none,           ///< shown as stored, with the row's units text
        length,         ///< mm; inches (value / 25.4) when the copy's "units" is 1
        axisLength,     ///< as length, but the rotary axes A, B, C (index 3 to 5) in degrees unconverted
        speed,          ///< stored per second, shown per minute, lengths as length
        feed,           ///< stored per minute in mm, shown per minute as length ("mm/min", "in/min")
        axisSpeed,      ///< as speed, rotary axes in degrees per minute
        percent,        ///< stored as a fraction (1 = 100 %), shown in percent
        degrees,        ///< stored in radians, shown in degrees
        power,          ///< kW; horsepower in inch mode
        torque,         ///< N·m; ounce-force inch in inch mode
        thousands,      ///< shown in whole thousands (the remainder dropped), stored times 1000
        acceleration,   ///< stored per second squared, lengths as length ("mm/s²", "in/s²")
        axisAcceleration, ///< as acceleration, rotary axes in degrees per second squared
        axisPerLength   ///< a count per unit of an axis ("st/mm"): times 25.4 in inches, rotary axes per degree
    };

    /** When a check box shows ticked. */
    enum class Ticked { nonZero, one, negative };

    /** How a slider's value becomes a whole number. */
    enum class Rounding { none, halfAwayFromZero, halfToEven };

    /** The arguments of MySlider::SetRange, in display units. */
    struct Range
    {
        double minimum = -100.0, maximum = 100.0, interval = 0.1, step = 0.0, dragSpan = 0.0;
        double defaultValue = std::numeric_limits<double>::quiet_NaN();
    };

    /** A toggle of a choice row or an item of a combo box. */
    struct Choice
    {
        juce::String text;      ///< translation key of a toggle; the item text of a combo box
        int value = 0;
        int width = 0;          ///< a toggle's width; 0: the row's toggle width
    };

    /** One box of a checkBoxes row and the setting it stores. */
    struct Toggle
    {
        juce::String text;      ///< translation key; empty for no text
        const char* key = nullptr;
        int index = -1;
        int width = 0;          ///< 0: the row's toggle width
    };

    /** Runs after the row's value was stored in the copy (for a button: on
        the click). A hook that throws is reported and its row's change undone. */
    using Hook = std::function<void (Form_SettingsBase& page, const SettingsRow& row)>;
    /** Checks the record as it would be with the new value; a non-empty
        result refuses the value with that (translated) message. */
    using Check = std::function<juce::String (const SettingsStruct& pending)>;
    /** Replaces the row's own filling of its widget from the copy. */
    using Load = std::function<void (Form_SettingsBase& page, const SettingsRow& row, MyBaseComp& widget)>;
    /** Replaces the row's own storing of a reported int (combo boxes) or text. */
    using StoreInt = std::function<void (Form_SettingsBase& page, const SettingsRow& row, SettingsStruct& copy, int value)>;

    //==============================================================================
    static SettingsRow Heading (const char* textKey);
    static SettingsRow Separator();
    static SettingsRow Label (const char* captionKey);
    /** A MyLabel without caption showing the text of textKey, in the label's own font. */
    static SettingsRow TextLabel (const char* textKey);
    static SettingsRow Slider (const char* captionKey, const char* key, int index = -1);
    /** A check box; toggleKey is its toggle's text (translated), none for an empty text. */
    static SettingsRow CheckBox (const char* captionKey, const char* key, const char* toggleKey = "", int index = -1);
    static SettingsRow Choices (const char* captionKey, const char* key, std::vector<Choice> choices);
    static SettingsRow Direction (const char* captionKey, const char* key, int index = -1);
    static SettingsRow ComboBox (const char* captionKey, const char* key, std::vector<Choice> items = {}, int index = -1);
    static SettingsRow Text (const char* captionKey, const char* key);
    static SettingsRow TextMulti (const char* captionKey, const char* key);
    static SettingsRow Colour (const char* captionKey, const char* key);
    static SettingsRow IPAddress (const char* captionKey, const char* key);
    static SettingsRow Button (const char* textKey, Hook onClick);
    /** Independent boxes in one widget, each storing into its own setting. */
    static SettingsRow CheckBoxes (const char* captionKey, std::vector<Toggle> toggles);
    /** Boxes storing into the elements first, first + 1, ... of one indexed key. */
    static SettingsRow CheckBoxes (const char* captionKey, const char* key, int first, std::vector<juce::String> texts);
    /** Three numbers of one indexed key: first, first + 1, first + 2. */
    static SettingsRow Slider3 (const char* captionKey, const char* key, int first);
    /** The row of a widget made by the page (AddOwnWidget). */
    static SettingsRow Group (const char* captionKey);

    //==============================================================================
    SettingsRow& Range (double minimum, double maximum, double interval, double step, double dragSpan,
                        double defaultValue = std::numeric_limits<double>::quiet_NaN());
    /** Another range while the interface works in inches. */
    SettingsRow& InchRange (double minimum, double maximum, double interval, double step, double dragSpan,
                            double defaultValue = std::numeric_limits<double>::quiet_NaN());
    SettingsRow& Convert (Unit u) { unit = u; return *this; }
    /** A fixed units text (not translated), used where the unit gives none. */
    SettingsRow& Units (const char* text) { unitsText = text; return *this; }
    /** Stores the slider's value rounded to the nearest integer, halves away from zero. */
    SettingsRow& RoundToInt() { rounding = Rounding::halfAwayFromZero; return *this; }
    /** Stores the nearest integer, halves to the even neighbour. */
    SettingsRow& RoundToEven() { rounding = Rounding::halfToEven; return *this; }
    /** A stored value below this becomes this. */
    SettingsRow& AtLeast (double storedMinimum) { atLeast = storedMinimum; return *this; }
    /** The slider's default is the setting's own default, converted as the value is
        (so it is given in the profile's units). */
    SettingsRow& DefaultFromRecord() { defaultFromRecord = true; return *this; }
    /** What a box stores when ticked and when not (1 and 0 unless set). */
    SettingsRow& Values (double whenOn, double whenOff) { onValue = whenOn; offValue = whenOff; return *this; }
    /** A colour stored with its alpha forced to 0xFF. */
    SettingsRow& Opaque() { opaque = true; return *this; }
    /** The slider offers no right-click menu. */
    SettingsRow& NoMenu() { menu = false; return *this; }
    /** The three captions of a slider3 row ("X:", "Y:", "Z:" unless set); shown as given. */
    SettingsRow& SubCaptions (std::vector<juce::String> texts) { subCaptions = std::move (texts); return *this; }
    SettingsRow& TickedWhen (Ticked t) { ticked = t; return *this; }
    /** Stores the same value into a second key as well. */
    SettingsRow& AlsoStore (const char* otherKey) { alsoKey = otherKey; return *this; }
    SettingsRow& Width (int w) { width = w; return *this; }
    SettingsRow& Height (int h) { height = h; return *this; }
    SettingsRow& ToggleWidth (int w) { toggleWidth = w; return *this; }
    SettingsRow& OffsetX (int x) { offsetX = x; return *this; }
    /** Puts the widget on the previous widget's row. */
    SettingsRow& OnPreviousRow() { previousRow = true; return *this; }
    SettingsRow& MaxLength (int characters) { maxLength = characters; return *this; }
    SettingsRow& Disabled() { enabled = false; return *this; }
    SettingsRow& Hidden() { visible = false; return *this; }
    /** The colour picker offers HSLuv (with Shift or Ctrl) and alpha. */
    SettingsRow& ColourOptions (bool hsluv, bool alpha) { hsl = hsluv; alphaShown = alpha; return *this; }
    /** Combo box items shown as they are, not translated. */
    SettingsRow& Untranslated() { translateItems = false; return *this; }
    /** The caption without the ":" the page base appends. */
    SettingsRow& NoColon() { colon = false; return *this; }
    SettingsRow& Id (const char* name) { id = name; return *this; }
    SettingsRow& After (Hook h) { hook = std::move (h); return *this; }
    SettingsRow& Checked (Check c) { check = std::move (c); return *this; }
    SettingsRow& CustomLoad (Load l) { load = std::move (l); return *this; }
    SettingsRow& CustomStoreInt (StoreInt s) { storeInt = std::move (s); return *this; }

    //==============================================================================
    Control control = Control::label;
    const char* caption = "";
    const char* key = nullptr;
    int index = -1;
    Unit unit = Unit::none;
    struct Range range, inchRange;
    bool hasInchRange = false;
    const char* unitsText = "";
    Rounding rounding = Rounding::none;
    double atLeast = std::numeric_limits<double>::quiet_NaN();
    bool defaultFromRecord = false;
    double onValue = 1.0, offValue = 0.0;
    bool opaque = false, menu = true;
    std::vector<Toggle> toggles;
    std::vector<juce::String> subCaptions { "X:", "Y:", "Z:" };
    Ticked ticked = Ticked::nonZero;
    const char* alsoKey = nullptr;
    std::vector<Choice> choices;
    juce::String toggleText;
    bool translateItems = true;
    bool colon = true;
    juce::String labelText;
    int width = 0, height = 0, toggleWidth = 110, offsetX = 0;
    bool previousRow = false;
    int maxLength = 0;
    bool enabled = true, visible = true;
    bool hsl = false, alphaShown = false;
    const char* id = nullptr;
    Hook hook;
    Check check;
    Load load;
    StoreInt storeInt;

    /** The name by which a page finds the row's widget: the id, else the key, else the caption. */
    juce::String GetName() const;
};
