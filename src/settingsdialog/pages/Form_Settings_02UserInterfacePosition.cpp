/*
 * Builds the position panel's settings page, entered in the page list under "0203". Most rows come
 * from a plain table, but the nine axis rows have their own load and store functions, because the
 * combo box ids differ from the axis numbers in uiPositionAxisOrder. Storing one axis row can
 * empty another, so each axis row reloads the page's rows after a change.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterfacePosition.h"

#include "core/AppServices.h"
#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"
#include "widgets/MyComboBox.h"

namespace
{
const SettingsPageListStore<Form_Settings_02UserInterfacePosition> registration ("0203", "Set/User Interface:Position");

using Page = Form_Settings_02UserInterfacePosition;
using Row = SettingsRow;
constexpr const char* axisLetters[] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
// Boxes 70 wide at steps of 140 leave 70 free between neighbours.
constexpr int axisRowWidth = 70, axisRowSpacing = 140;

// Ids start at 10 for X and end at 18 for W, clear of id 1 for "---", so a single comparison with
// firstAxisItem tells an axis from the empty item.
std::vector<Row::Choice> axisItems()
{
    std::vector<Row::Choice> items { { "---", Page::emptyItem } };
    for (int a = 0; a < 9; ++a)
        items.push_back ({ axisLetters[a], a + Page::firstAxisItem });
    return items;
}

void showAxisRow (Form_SettingsBase& page, const Row& row, MyBaseComp& widget)
{
    // The settings hold axis 0 to 8, or a negative number for an empty row: Z is stored as 2 and
    // selects item 12, while -1 selects item 1.
    const int axis = page.GetSettings()->uiPositionAxisOrder[row.index];
    static_cast<MyComboBox&> (widget).SetSelectedId (axis < 0 ? Page::emptyItem : axis + Page::firstAxisItem);
}

/** An axis is shown in one row at most: the rows that showed it become empty. */
void storeAxisRow (Form_SettingsBase&, const Row& row, SettingsStruct& s, int item)
{
    // Clearing comes before the write below; the other way round, the row just set would be
    // emptied as well. Choosing "---" looks for 1 - 10 = -9, which matches neither an axis nor -1,
    // so the other rows keep theirs.
    for (auto& axis : s.uiPositionAxisOrder)
        if (axis == item - Page::firstAxisItem)
            axis = -1;
    s.uiPositionAxisOrder[row.index] = item >= Page::firstAxisItem ? item - Page::firstAxisItem : -1;
}

// The row index goes to the combo box row and comes back as row.index in the load and store
// functions.
Row axisRow (int r)
{
    auto row = Row::ComboBox ("", "uiPositionAxisOrder", axisItems(), r).Untranslated().Width (axisRowWidth)
        .CustomLoad (showAxisRow).CustomStoreInt (storeAxisRow)
        .After ([] (Form_SettingsBase& page, const Row&) { page.LoadRows(); });
    // Three rows share a line: r = 4 gives 4 % 3 = 1, so it joins the line of r = 3 at offset 140.
    // This needs the rows to be added in ascending order.
    if (r % 3 != 0)
        row.OnPreviousRow().OffsetX ((r % 3) * axisRowSpacing);
    return row;
}
}

Form_Settings_02UserInterfacePosition::Form_Settings_02UserInterfacePosition (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface:Position")
{
    namespace A = AppearanceRows;
    AddRows ({
        Row::Heading ("Set/User Interface:Position/Colors"),
        A::FindMatch ("Set/User Interface:Position/Find Match", SettingsColourScheme::MatchPosition),
        A::WithAlpha ("Set/User Interface:Position/Background", "uiPositionColorBack"),
        A::Plain ("Set/User Interface:Position/Work", "uiPositionColorWork"),
        A::Plain ("Set/User Interface:Position/Machine", "uiPositionColorMachine"),
        A::Plain ("Set/User Interface:Position/Operator", "uiPositionColorOperator"),
        A::Plain ("Set/User Interface:Position/GCode", "uiPositionColorGCode"),
        Row::Separator(),
        A::Plain ("Set/User Interface:Position/Button", "uiPositionColorBtn"),
        A::Plain ("Set/User Interface:Position/Button Lim-", "uiPositionColorBtnLimNeg"),
        A::Plain ("Set/User Interface:Position/Button Lim+", "uiPositionColorBtnLimPos"),
        Row::Separator(),
        Row::Heading ("Set/User Interface:Position/Properties"),
        A::Size ("Set/User Interface:Position/Size", "uiPositionSize", 36, 100, 100, 42),
        Row::Slider ("Set/User Interface:Position/Number of Rows", "uiPositionNoOfRows").Range (1, 9, 1, 1, 9, 4)
            .Width (150).RoundToEven(),
        Row::Slider ("Set/User Interface:Position/Number of Decimals", "uiPositionNoOfDecimals").Range (1, 4, 1, 1, 4, 3)
            .Width (150).RoundToEven(),
        Row::Separator(),
    });
    // The number is joined to the translated word here, so the finished caption is set on the
    // widget: r = 0 reads "1:" after that word.
    const auto rowCaption = Corvantix::Translate ("Set/User Interface:Position/Row");
    for (int r = 0; r < axisRows; ++r)
        AddRow (axisRow (r))->SetCaption (rowCaption + " " + juce::String (r + 1) + ":");
    AddRows ({
        Row::Separator(),
        Row::Heading ("Set/User Interface:Position/Commands"),
        Row::TextLabel ("Wnd/Work"),
        Row::Choices ("Set/User Interface:Position/Button", "uiPositionWorkBtnMode",
                      { { "Disable", 0, 90 },
                        { "Set/User Interface:Position/Work Position", 1, 130 },
                        { "Set/User Interface:Position/Coordinate System", 2, 130 } }),
        Row::TextLabel ("Wnd/Machine"),
        Row::Choices ("Set/User Interface:Position/Button", "uiPositionMachineBtnMode",
                      { { "Disable", 0, 90 }, { "Set/User Interface:Position/Machine Position", 1, 130 } }),
    });
}

Form_Settings_02UserInterfacePosition::~Form_Settings_02UserInterfacePosition() = default;
