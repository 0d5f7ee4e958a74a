/*
 * Turns live program and machine state into plain text for the diagnostic entries of a profile
 * archive. The text functions work only on what they are passed and share Number, so that figures
 * look alike in the parameter, matrix and warp texts. The report functions collect lines from the
 * log and device code, partly out of the globals, and LinesText makes one text of such a list.
 */
#include "handlers/profile/SupportBundle.h"
#include "core/TextEncoding.h"

#include "commands/DeviceReport.h"
#include "core/NameValueCls.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/state/PointListCls.h"
#include "interpreter/state/TransformationCls.h"
#include "windows/log/OuiTable.h"
#include "windows/log/SystemReport.h"

#include <map>

namespace SupportBundle
{
juce::String Number (double value)
{
    // The framework formats in the classic locale: the point stays a point.
    return juce::String (value, 8, false);
}

juce::String ParametersText (const Corvantix::NameValueCls& parameters)
{
    // The map also merges duplicates: a name met twice gives one line, with the value looked up
    // last. Nameless entries are left out.
    std::map<std::string, double> sorted;   // std::string compares byte by byte
    auto position = parameters.GetFirst();
    Corvantix::NameValueCls::Entry entry;
    std::string name;
    while (parameters.GetNext (position, entry, name))
        if (! name.empty())
            sorted[name] = parameters.GetValue (name, true, true, -1);

    juce::String text;
    for (const auto& [key, value] : sorted)
        text << Corvantix::ExternalUtf8ToJuceString (key) << "\t" << Number (value) << "\n";
    return text;
}

juce::String TransformationText (const TransformationCls& transformation)
{
    juce::String text;
    auto matrix = [&text] (const char* heading, const auto& m) {
        text << heading << "\n";
        // Elements 0 to 15 go out in index order, one per line; 1 becomes 1.00000000.
        for (int i = 0; i < 16; ++i)
            text << Number (m[i]) << "\n";
    };
    matrix (";MatrixFor", transformation.GetMatrix());
    text << "\n";
    matrix (";MatrixInv", transformation.GetInverse());
    return text;
}

juce::String WarpText (const PointListCls& points)
{
    // A letter's place is the index passed to Get: 0 is X, 6 is U, 8 is W. A point with 1.5 in X
    // starts its line with X1.50000000.
    static const char axes[] = "XYZABCUVW";
    juce::String text (";Warp\n");
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const auto p = points.GetPoint (i);
        juce::StringArray words;
        for (int a = 0; a < 9; ++a)
            words.add (juce::String::charToString ((juce::juce_wchar) axes[a]) + Number (p.Get (a)));
        text << words.joinIntoString (" ") << "\n";
    }
    return text;
}

juce::String LinesText (const juce::StringArray& lines)
{
    juce::String text;
    for (const auto& line : lines)
        text << line << "\n";
    return text;
}

juce::StringArray SystemLines()
{
    juce::StringArray lines;
    SystemReport::WriteSystemInfo (lines, nullptr, OuiTable::DefaultFile());
    return lines;
}

juce::StringArray DeviceLines()
{
    juce::StringArray lines;
    DeviceReport::AddDeviceReport (lines, MyGlobals.machineState);
    return lines;
}

juce::StringArray UsbLines()
{
    juce::StringArray lines;
    SystemReport::WriteUsbDeviceList (lines, nullptr);
    lines.add ({});
    SystemReport::WriteHidInfo (lines, nullptr, nullptr, &MyGlobals.hidManager);
    return lines;
}
} // namespace SupportBundle
