/*
 * Builds two pages from tables of rows, using small helpers for sliders, whole numbers and the
 * signal-kind boxes. Most values take the base class's way between widget and settings copy. Where
 * one stored value drives several widgets, a row's After step refreshes them from the copy: the
 * mode box renews two captions, and a signal-kind box reloads all three boxes. Captions that
 * depend on a value or join two texts are set once the rows exist.
 */
#include "settingsdialog/pages/Form_Settings_IOSpindle.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"
#include "widgets/MyRadioButton.h"

namespace
{
const SettingsPageListStore<Form_Settings_IOSpindle> spindleRegistration ("401", "Set/Input//Output:Spindle");
const SettingsPageListStore<Form_Settings_IOCoolant> coolantRegistration ("402", "Set/Input//Output:Coolant");

using Row = SettingsRow;
// Fields placed to the right of an output pin box count their offset from this width.
constexpr int pinWidth = 80;

// Passes its numbers to Range in the same order: interval is the grid of the values, step a
// separate figure after it. A 0.1 interval with a step of 100, as for the spindle speeds, is
// therefore no contradiction.
Row slider (const char* captionKey, const char* key, double minimum, double maximum, double interval, double step,
            double dragSpan, double defaultValue, int width = 120)
{
    return Row::Slider (captionKey, key).Range (minimum, maximum, interval, step, dragSpan, defaultValue).Width (width);
}

/** A whole number: the nearest integer, halves to the even one. */
Row count (const char* captionKey, const char* key, double minimum, double maximum, double step, double dragSpan,
           double defaultValue, int width = 120)
{
    // Sets the interval to 1, so its callers give one number fewer than those of slider.
    return slider (captionKey, key, minimum, maximum, 1, step, dragSpan, defaultValue, width).RoundToEven();
}

/** One of the three signal-kind boxes: ticked while the kind is its own;
    any click chooses its kind, and the boxes then show that kind alone. */
Row signalKind (const char* captionKey, int kind)
{
    // All three boxes share one key, so each needs its own id to be found. Both of a box's values
    // are its kind, so a click stores that kind whether it ticks or clears the box. Clicking the
    // ticked PWM box stores 1 again.
    return Row::CheckBox (captionKey, "spindleFreqMode", "").ToggleWidth (25).Values (kind, kind)
        .Id (kind == 0 ? "useFrequency" : kind == 1 ? "usePWM" : "useRC")
        .CustomLoad ([kind] (Form_SettingsBase& page, const Row&, MyBaseComp& w) {
            // With the same value for ticked and cleared, the stored number cannot tell the two
            // apart, so the tick comes from this comparison instead.
            static_cast<MyRadioButton&> (w).SetToggleState (0, page.GetSettings()->spindleFreqMode == kind);
        })
        .After ([] (Form_SettingsBase& page, const Row&) {
            // Runs after the new kind is in the copy and reloads the three boxes from it. Going
            // from PWM to RC stores 2, and the comparisons then give false, false and true. This
            // also puts back the tick of a box that was clicked while ticked.
            for (const char* id : { "useFrequency", "usePWM", "useRC" })
                if (auto* box = page.Find<MyRadioButton> (id))
                    if (const auto* row = page.FindRow (box))
                        row->load (page, *row, *box);
        });
}
}

Form_Settings_IOSpindle::Form_Settings_IOSpindle (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Input//Output:Spindle")
{
    using MachineRows::OutputPin;
    // The order of the rows matters: OnPreviousRow puts a field on the line of the row before it,
    // so a row inserted between the two would take its place as the neighbour. The offsets clear
    // what stands to the left; Min, for instance, starts at 80 + 40 = 120. The index pulse count
    // and its divisor form a fraction, shown by the "/" unit, and the divisor is kept at 1 or more
    // so that it is never zero.
    AddRows ({
        OutputPin ("", "spindlePinCW"),
        Row::CheckBox ("", "spindleMode", "Set/Input//Output:Spindle/CW//CCW").ToggleWidth (120).Values (0, 1)
            .OnPreviousRow().OffsetX (pinWidth + 40)
            .CustomLoad ([] (Form_SettingsBase& page, const Row&, MyBaseComp& w) {
                // The tick is the reverse of the number: mode 0 shows a ticked box with separate
                // clockwise and counter-clockwise outputs, mode 1 a cleared one with on/off and
                // direction.
                static_cast<MyRadioButton&> (w).SetToggleState (0, page.GetSettings()->spindleMode == 0);
            })
            .After ([] (Form_SettingsBase& page, const Row&) { static_cast<Form_Settings_IOSpindle&> (page).UpdatePinCaptions(); }),
        OutputPin ("", "spindlePinCCW"),
        OutputPin ("Set/Input//Output:Spindle/Output Pin - Speed", "spindlePinSpeed", { 1, 2, 6 }),
        slider ("Set/Input//Output:Spindle/Min", "spindleSpeedMin", 0, 1000000, 0.1, 100, 10000, 1200)
            .OnPreviousRow().OffsetX (pinWidth + 40),
        slider ("Set/Input//Output:Spindle/Max", "spindleSpeedMax", 0, 1000000, 0.1, 100, 10000, 24000)
            .OnPreviousRow().OffsetX ((pinWidth + 60) * 2 + 2),   // its caption clear of Min's field
        Row::Separator(),
        slider ("Set/Input//Output:Spindle/Start Delay", "spindleDelayStart", 0, 30, 0.1, 1, 30, 0).Units ("s"),
        slider ("Set/Input//Output:Spindle/Stop Delay", "spindleDelayStop", 0, 30, 0.1, 1, 30, 0).Units ("s")
            .OnPreviousRow().OffsetX (260),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:Spindle/Frequency").Id ("frequencyHeading"),
        signalKind ("Set/Input//Output:Spindle/Use Frequency", 0),
        count ("Set/Input//Output:Spindle/Freq Min", "spindleMinFreq", 0, 500000, 1000, 10000, 0).Units ("Hz"),
        count ("Set/Input//Output:Spindle/Freq Max", "spindleMaxFreq", 0, 500000, 1000, 10000, 1500).Units ("Hz")
            .OnPreviousRow().OffsetX (260),
        count ("Set/Input//Output:Spindle/Step Width", "spindleStepWidth", 0, 250, 1, 100, 0).Units ("\xc2\xb5s"),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:Spindle/PWM"),
        signalKind ("Set/Input//Output:Spindle/Use PWM", 1),
        count ("Set/Input//Output:Spindle/Frequency", "spindlePWMFreq", 10, 500000, 1000, 10000, 12000).Units ("Hz"),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:Spindle/RC"),
        signalKind ("Set/Input//Output:Spindle/Use RC Servo", 2),
        count ("Set/Input//Output:Spindle/RC Servo Lo", "spindleRCLo", 200, 3000, 10, 1000, 800).Units ("ms"),
        count ("Set/Input//Output:Spindle/RC Servo Hi", "spindleRCHi", 200, 3000, 10, 1000, 2400).Units ("ms")
            .OnPreviousRow().OffsetX (260),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:Spindle/Encoder"),
        count ("Set/Input//Output:Spindle/PPR", "spindleEncPPR", 0, 6000, 1, 6000, 100, 150),
        Row::CheckBox ("", "spindleEncReverse", "Set/Input//Output:Spindle/Reverse").ToggleWidth (150).Width (120)
            .OnPreviousRow().OffsetX (230),
        count ("Set/Input//Output:Spindle/Index PPR", "spindleEncIdxPPR", 0, 6000, 1, 6000, 1, 100).Units ("/"),
        count ("", "spindleEncIdxPPRDiv", 1, 6000, 1, 6000, 1, 100).AtLeast (1).OnPreviousRow().OffsetX (110),
        Row::CheckBox ("", "spindleEncIdxInvert", "Set/Input//Output:Spindle/Invert").ToggleWidth (150).Width (120)
            .OnPreviousRow().OffsetX (230),
        count ("Set/Input//Output:Spindle/Debounce", "spindleEncIdxDebounce", 0, 50000, 100, 10000, 100, 150).Units ("ms"),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:Spindle/Synchronization"),
        Row::Choices ("Set/Input//Output:Spindle/Spindle RPM", "spindleSync",
                      { { "Set/Input//Output:Spindle/As Set", 0 }, { "Set/Input//Output:Spindle/From Index", 1 },
                        { "Set/Input//Output:Spindle/From Encoder", 2 } })
            .ToggleWidth (110),
        Row::Choices ("Set/Input//Output:Spindle/Sync Signal", "spindleSyncSignal",
                      { { "Set/Input//Output:Spindle/None", 0 }, { "Set/Input//Output:Spindle/From Index", 1 },
                        { "Set/Input//Output:Spindle/From Encoder", 2 } })
            .ToggleWidth (110),
    });
    // The two switching outputs were added with empty captions, so this call gives them their
    // first ones. It must follow AddRows, because it looks the widgets up by key.
    UpdatePinCaptions();
}

Form_Settings_IOSpindle::~Form_Settings_IOSpindle() = default;

// Changes captions only: the same two pin fields serve both modes, so the chosen pins stay as they
// are when the mode changes.
void Form_Settings_IOSpindle::UpdatePinCaptions()
{
    // Read from the copy rather than from the box, so the result is the same when called from the
    // constructor and after a click.
    const bool onOff = GetSettings()->spindleMode == 1;
    if (auto* first = FindWidget ("spindlePinCW"))
        first->SetCaption (Corvantix::Translate (onOff ? "Set/Input//Output:Spindle/Output Pin - On//Off"
                                                       : "Set/Input//Output:Spindle/Output Pin - CW") + ":");
    if (auto* second = FindWidget ("spindlePinCCW"))
        second->SetCaption (Corvantix::Translate (onOff ? "Set/Input//Output:Spindle/Output Pin - Direction"
                                                        : "Set/Input//Output:Spindle/Output Pin - CCW") + ":");
}

//==============================================================================
Form_Settings_IOCoolant::Form_Settings_IOCoolant (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Input//Output:Coolant")
{
    // Each interval field goes on the line of the row before it, so it has to follow its pin row
    // or the other interval in the table. Values are whole numbers from 0 to 10, starting at 0.
    const auto interval = [] (const char* captionKey, const char* key, int offsetX) {
        return Row::Slider (captionKey, key).Range (0, 10, 1, 1, 10, 0).Width (75).RoundToInt().OnPreviousRow().OffsetX (offsetX);
    };
    // The caption joins two translated texts, which a single caption key cannot express, so it is
    // built here and set on the widgets later.
    const auto onCaption = Corvantix::Translate ("Set/Input//Output:Coolant/Interval") + " "
                           + Corvantix::Translate ("Set/Input//Output:Coolant/On") + ":";
    // Mist and flood use the same offsets, which keeps their columns aligned: On starts at 80 +
    // 130 = 210 and Off at 80 + 75 + 170 = 325, where 75 is the width of the On field.
    AddRows ({
        Row::Heading ("Set/Input//Output:Coolant/Mist"),
        MachineRows::OutputPin ("Set/Input//Output:Coolant/Output Pin - Mist", "mistPin"),
        interval ("", "mistIntOn", pinWidth + 130),
        interval ("Set/Input//Output:Coolant/Off", "mistIntOff", pinWidth + 75 + 170),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:Coolant/Flood"),
        MachineRows::OutputPin ("Set/Input//Output:Coolant/Output Pin - Flood", "floodPin"),
        interval ("", "floodIntOn", pinWidth + 130),
        interval ("Set/Input//Output:Coolant/Off", "floodIntOff", pinWidth + 75 + 170),
    });
    // Both On fields were added with an empty caption and get the joined one now that they exist.
    for (const char* key : { "mistIntOn", "floodIntOn" })
        if (auto* w = FindWidget (key))
            w->SetCaption (onCaption);
}

Form_Settings_IOCoolant::~Form_Settings_IOCoolant() = default;
