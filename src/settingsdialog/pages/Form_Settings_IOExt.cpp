/*
 * Builds two pages as tables of rows, with no click handling of their own. The first creates its
 * number fields through one helper for whole values and adds the repeated parts, ports and select
 * lines, in loops. The second reads the primary controller from the settings copy in its
 * constructor and decides there, before the rows are added, whether they can be edited.
 */
#include "settingsdialog/pages/Form_Settings_IOExt.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/MachineRows.h"
#include "widgets/MyLabel.h"

namespace
{
const SettingsPageListStore<Form_Settings_IOExt> extRegistration ("403", "Set/Input//Output:I2C, TX, Ext");
const SettingsPageListStore<Form_Settings_Drivers> driversRegistration ("60", "Set/Motor Drivers");

using Row = SettingsRow;

Row whole (const char* captionKey, const char* key, double minimum, double maximum, double step, double dragSpan,
           double defaultValue, int width = 150)
{
    return Row::Slider (captionKey, key).Range (minimum, maximum, 1, step, dragSpan, defaultValue).Width (width).RoundToEven();
}

/** The invert box, input and output sizes and timer of one select line. */
std::vector<Row> selectLine (int line)
{
    const bool first = line == 1;
    return {
        Row::Label ("").Id (first ? "sel1" : "sel2"),
        Row::CheckBox (first ? "Set/Input//Output:I2C, TX/SEL1 Pin" : "Set/Input//Output:I2C, TX/SEL2 Pin",
                       first ? "ioExtSEL1Invert" : "ioExtSEL2Invert", "Set/Input//Output:I2C, TX/Invert").ToggleWidth (110)
            .TickedWhen (Row::Ticked::one),
        whole ("Set/Input//Output:I2C, TX/In Size", first ? "ioExtSEL1InSize" : "ioExtSEL2InSize", 0, 4, 1, 4, 0, 90).NoColon(),
        whole ("Set/Input//Output:I2C, TX/Out Size", first ? "ioExtSEL1OutSize" : "ioExtSEL2OutSize", 0, 10, 1, 10, 0, 90)
            .NoColon().OnPreviousRow().OffsetX (90 + 66),   // its caption clear of In Size's field
        whole ("Set/Input//Output:I2C, TX/Timer", first ? "ioExtSEL1Timer" : "ioExtSEL2Timer", 10, 5000, 100, 5000, 1000, 90)
            .NoColon().OnPreviousRow().OffsetX (90 + 90 + 120),
    };
}
}

Form_Settings_IOExt::Form_Settings_IOExt (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Input//Output:I2C, TX, Ext")
{
    AddRows ({
        Row::Heading ("Set/Input//Output:I2C, TX/I2C"),
        whole ("Set/Input//Output:I2C, TX/Frequency", "ioI2CFreq", 1000, 3400000, 10000, 1000000, 400000),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:I2C, TX/TX"),
    });
    // The loop index picks the field, the default rate (19200 for port 0, 115200 for port 1) and
    // the number in the caption, which here counts from 0.
    for (int port = 0; port < 2; ++port)
        AddRow (whole ("", port == 0 ? "ioSer0BaudRate" : "ioSer1BaudRate", 1200, 2000000, 1, 2000000, port == 0 ? 19200 : 115200))
            ->SetCaption (MachineRows::Caption ("Set/Input//Output:I2C, TX/Baudrate", juce::String (port)));
    AddRows ({
        Row::Separator(),
        Row::Heading ("Set/Input//Output:I2C, TX/Encoder"),
        whole ("Set/Input//Output:I2C, TX/PPR", "ioEncPPR", 0, 6000, 1, 6000, 100),
        Row::CheckBox ("", "ioEncReverse", "Set/Input//Output:I2C, TX/Reverse").ToggleWidth (150).Width (120)
            .TickedWhen (Row::Ticked::one).OnPreviousRow().OffsetX (150 + 20),
        Row::Separator(),
        Row::Heading ("Set/Input//Output:I2C, TX/Ext"),
        whole ("Set/Input//Output:I2C, TX/Frequency", "ioExtFreq", 1000, 10000000, 10000, 1000000, 100000),
    });
    for (int line = 1; line <= 2; ++line)
    {
        AddRows (selectLine (line));
        // The label exists only after its row has been added. Its text is set directly, without a
        // translation key.
        if (auto* label = Find<MyLabel> (line == 1 ? "sel1" : "sel2"))
            label->SetText (line == 1 ? "SEL1" : "SEL2");
    }
}

Form_Settings_IOExt::~Form_Settings_IOExt() = default;

//==============================================================================
Form_Settings_Drivers::Form_Settings_Drivers (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motor Drivers")
{
    // The device type in the upper half of the primary device does not count.
    const bool usable = (GetSettings()->connectionPrimaryDevice & 0xffff) == driversModel;
    // The stored value is a position, not the divisor: value n stands for 1/2^(n-1), so 5 means
    // 1/16. Reordering the choices is harmless, but renumbering them changes what saved settings
    // mean.
    auto microstepping = Row::ComboBox ("Set/Motor Drivers/Microstepping", "driverMicrostepping",
                                        { { "1/1", 1 }, { "1/2", 2 }, { "1/4", 3 }, { "1/8", 4 }, { "1/16", 5 }, { "1/32", 6 } })
                             .Untranslated().Width (150);
    auto current = Row::Slider ("Set/Motor Drivers/Current", "driverCurrent").Range (0, 2.5, 0.01, 0.1, 2.5, 0.5).Width (150);
    // Only the low 16 bits were compared, so 0x10034 counts as 0x34 = 52 and leaves the rows
    // enabled. Disabling has to come before the rows are moved into AddRows. The test is made
    // once, for the lifetime of this page object.
    if (! usable)
    {
        microstepping.Disabled();
        current.Disabled();
    }
    AddRows ({ std::move (microstepping), std::move (current) });
}

Form_Settings_Drivers::~Form_Settings_Drivers() = default;
