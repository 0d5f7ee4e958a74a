/*
 * Builds the gantry squaring page from table rows. The axis list is the one row with its own load
 * and store functions, since its item ids differ from the axis numbers in the record. AxisItems
 * supplies the ids, and the two functions translate between them and the record using the same two
 * constants, so the three have to change together.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsGantrySquare.h"

#include "core/AxisLetters.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsGantrySquare> registration ("507", "Set/Program Options:Gantry Square");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
// Item ids, not record values: the record's -1 is id 1, and axis indices 0 to 8 are ids 10 to 18.
constexpr int noAxis = 1, firstAxis = 10;
}

std::vector<SettingsRow::Choice> Form_Settings_ProgramOptionsGantrySquare::AxisItems()
{
    std::vector<Row::Choice> items { { "---", noAxis } };
    for (int a = 0; a < 9; ++a)
        items.push_back ({ juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (a)), firstAxis + a });
    return items;
}

Form_Settings_ProgramOptionsGantrySquare::Form_Settings_ProgramOptionsGantrySquare (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Gantry Square")
{
    AddRows ({
        Row::Slider ("Set/Program Options:Gantry Square/Speed", "gantrySquareSpeed").Range (0.001, 1000000, 0.01, 1, 2500, 100)
            .Convert (Unit::feed).AtLeast (0.0001).Width (150),
        Row::ComboBox ("Set/Program Options:Gantry Square/Axis", "gantrySquareAxis", AxisItems()).Untranslated().Width (110)
            .CustomLoad ([] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
                // A negative stored axis selects "---"; axis 2, for example, selects id 12.
                const int axis = (int) ProgramOptionsRows::stored (page, row);
                static_cast<MyComboBox&> (w).SetSelectedId (axis < 0 ? noAxis : axis + firstAxis);
            })
            .CustomStoreInt ([] (Form_SettingsBase&, const Row&, SettingsStruct& s, int id) {
                // The reverse of the load: id 12 stores 2, and an id below 10, such as the 1 of
                // "---", stores -1.
                s.gantrySquareAxis = id < firstAxis ? -1 : id - firstAxis;
            }),
        Row::Direction ("Set/Program Options:Gantry Square/Direction", "gantrySquareDir").ToggleWidth (40).Width (110)
            .OnPreviousRow().OffsetX (260),
        Row::Slider ("Set/Program Options:Gantry Square/Move", "gantrySquareMoveU").Range (0, 1000000, 0.0001, 1, 1000, 1)
            .Convert (Unit::length).Width (150),
        Row::Slider ("V:", "gantrySquareMoveV").Range (0, 1000000, 0.0001, 1, 1000, 1).Convert (Unit::length).NoColon()
            .Width (150).OnPreviousRow().OffsetX (200),
    });
    // The first distance's caption ends in its motor's letter.
    if (auto* u = FindWidget ("gantrySquareMoveU"))
        u->SetCaption (Corvantix::Translate ("Set/Program Options:Gantry Square/Move") + " U:");
}

Form_Settings_ProgramOptionsGantrySquare::~Form_Settings_ProgramOptionsGantrySquare() = default;
