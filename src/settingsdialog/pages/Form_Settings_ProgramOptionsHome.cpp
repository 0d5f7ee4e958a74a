/*
 * Builds the homing page: speeds, the order and direction of the nine axes, switch positions, the
 * positions to move to and the return distance. The axes are laid out in threes, with groups
 * starting at 0, 3 and 6. Order boxes store through storePlace, which refuses a place already
 * taken, and switch positions can be filled by CopyMotorLimit from an axis's direction and motor
 * limits. Handlers that may write something other than what the widget shows reload the rows
 * afterwards.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsHome.h"

#include "core/AxisLetters.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsHome> registration ("504", "Set/Program Options:Home");

using Page = Form_Settings_ProgramOptionsHome;
using Row = SettingsRow;
using Unit = SettingsRow::Unit;
// Item ids of the order lists: place n has id 10 + n, so the places take 11 to 19, and "---" is 1.
constexpr int noPlace = 1, firstPlace = 10;

juce::String letter (int axis)
{
    return juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis)) + ":";
}

std::vector<Row::Choice> placeItems()
{
    std::vector<Row::Choice> items { { "---", noPlace } };
    for (int n = 1; n <= 9; ++n)
        items.push_back ({ juce::String (n), firstPlace + n });
    return items;
}

/** A place another axis holds is refused by clearing the choosing axis. */
void storePlace (Form_SettingsBase&, const Row& row, SettingsStruct& s, int id)
{
    // Ids up to 10, which include "---", mean no place. Id 13 means place 3.
    const int place = id <= firstPlace ? 0 : id - firstPlace;
    // If axis 0 holds place 3 and axis 1 chooses it, axis 1 is set to 0 and axis 0 keeps its
    // place. Place 0 is exempt, so several axes can be without one.
    for (int axis = 0; axis < 9; ++axis)
        if (place != 0 && s.homeOrder[axis] == place)
        {
            s.homeOrder[row.index] = 0;
            return;
        }
    s.homeOrder[row.index] = place;
}

std::vector<juce::String> letters (int first)
{
    return { letter (first), letter (first + 1), letter (first + 2) };
}

// One widget edits three neighbouring entries of the array, starting at first.
Row positions (const char* caption, const char* key, int first)
{
    return Row::Slider3 (caption, key, first).Range (-1000000, 1000000, 0.0001, 1, 1000, 0).Convert (Unit::axisLength)
        .SubCaptions (letters (first));
}

/** The right-click entry of a switch position copies the motor limit of its axis. */
Row switchPositions (const char* caption, int first)
{
    // The integer reported is ignored, because the row's index alone decides which limit is
    // copied. The reload then brings the copied number onto the slider, which would otherwise
    // still show the old one.
    return positions (caption, "homeSwPos", first)
        .CustomStoreInt ([] (Form_SettingsBase&, const Row& row, SettingsStruct& s, int) { Page::CopyMotorLimit (s, row.index); })
        .After ([] (Form_SettingsBase& page, const Row&) { page.LoadRows(); });
}
}

void Form_Settings_ProgramOptionsHome::CopyMotorLimit (SettingsStruct& s, int axis)
{
    // The direction picks the limit: with limits -300 and 500, direction 1 gives 500, -1 gives
    // -300 and 0 gives 0. Whether the limits are in force is not looked at.
    const int dir = s.homeDir[axis];
    s.homeSwPos[axis] = dir >= 1 ? s.motorLimitPos[axis] : (dir <= -1 ? s.motorLimitNeg[axis] : 0.0);
}

Form_Settings_ProgramOptionsHome::Form_Settings_ProgramOptionsHome (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Program Options:Home")
{
    // The main speed has a floor of 0.0001, while the low speed may be 0.
    AddRows ({
        Row::Slider ("Set/Program Options:Home/Speed", "homeSpeed").Range (0.001, 1000000, 0.01, 1, 2500, 100)
            .Convert (Unit::feed).AtLeast (0.0001).Width (150),
        Row::Slider ("Set/Program Options:Home/Low", "homeSpeedLow").Range (0, 1000000, 0.01, 1, 2500, 0)
            .Convert (Unit::feed).Width (150).OnPreviousRow().OffsetX (250),
        Row::Separator(),
    });
    for (int first = 0; first < 9; first += 3)
    {
        // The page receives ownership in the next call; the raw pointer is kept to bind and
        // caption the parts.
        auto* group = new MyCombo3();
        AddOwnWidget (Row::Group (first == 0 ? "Set/Program Options:Home/Order" : "").Id (first == 0 ? "order0" : first == 3 ? "order3" : "order6"),
                      std::unique_ptr<MyBaseComp> (group));
        // The reload after storing matters when storePlace refuses a choice: the box then goes
        // back to "---" instead of showing a place the axis does not hold.
        for (int i = 0; i < 3; ++i)
            BindPart (Row::ComboBox ("", "homeOrder", placeItems(), first + i).Untranslated()
                          .CustomLoad ([] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
                              // A stored number outside 1 to 9 is shown as "---" and is not
                              // altered by loading.
                              const int place = page.GetSettings()->homeOrder[row.index];
                              static_cast<MyComboBox&> (w).SetSelectedId (place >= 1 && place <= 9 ? place + firstPlace : noPlace);
                          })
                          .CustomStoreInt (storePlace)
                          .After ([] (Form_SettingsBase& page, const Row&) { page.LoadRows(); }),
                      group->parts[i]);
        // The parts were bound with an empty caption and get their axis letter here; with first =
        // 3, part 1 belongs to axis 4.
        for (int i = 0; i < 3; ++i)
            group->parts[i].SetCaption (letter (first + i));
    }
    AddRow (Row::Separator());
    for (int first = 0; first < 9; first += 3)
    {
        auto* group = new MyRadioPair3();
        AddOwnWidget (Row::Group (first == 0 ? "Set/Program Options:Home/Direction" : "").Id (first == 0 ? "dir0" : first == 3 ? "dir3" : "dir6"),
                      std::unique_ptr<MyBaseComp> (group));
        for (int i = 0; i < 3; ++i)
        {
            // The three parts of a group are bound to consecutive directions, the same ones
            // CopyMotorLimit reads when it chooses a limit.
            BindPart (Row::Direction ("", "homeDir", first + i).ToggleWidth (40), group->parts[i]);
            group->parts[i].SetCaption (letter (first + i));
        }
    }
    AddRows ({
        Row::Separator(),
        switchPositions ("Set/Program Options:Home/Switch Position", 0),
        switchPositions ("", 3),
        switchPositions ("", 6),
        Row::Button ("Set/Program Options:Home/Copy Motor Limits",
                     [] (Form_SettingsBase& page, const Row&) {
                         // Writes all nine switch positions straight into the settings, so a
                         // single reload afterwards is needed to show them.
                         for (int axis = 0; axis < 9; ++axis)
                             CopyMotorLimit (*page.GetSettings(), axis);
                         page.LoadRows();
                     })
            .Width (100).Height (22).Id ("copyMotorLimits"),
        Row::Separator(),
        positions ("Set/Program Options:Home/Move To", "homeMoveTo", 0),
        positions ("", "homeMoveTo", 3),
        positions ("", "homeMoveTo", 6),
        Row::Separator(),
        Row::Slider ("Set/Program Options:Home/Return Distance", "homeSwDist").Range (0, 1000000, 0.0001, 1, 1000, 1)
            .Convert (Unit::length).Width (150),
    });
    // Each switch position's right-click entry copies the motor limit of its own axis.
    const auto entry = Corvantix::Translate ("Set/Program Options:Home/Copy Motor Limits");
    // Runs after the rows exist, since the sliders are found by the names "homeSwPos0" to
    // "homeSwPos8". Choosing the entry is handled by the store function set in switchPositions.
    for (int axis = 0; axis < 9; ++axis)
        if (auto* slider = Find<MySlider> ("homeSwPos" + juce::String (axis)))
            slider->AddMenuItem (entry);
}

Form_Settings_ProgramOptionsHome::~Form_Settings_ProgramOptionsHome() = default;
