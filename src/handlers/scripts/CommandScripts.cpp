/*
 * Supplies the built-in G-code of a command, found by command id, and holds a small helper for
 * axis outputs. One constant table ties an id to an embedded file, to the probe check block it
 * needs and to the treatment of its last line feed. GetCommandScriptUtf8 does the assembly in a
 * fixed order: find the row, fetch the file, insert the check block after the first line, trim the
 * end. GetCommandScript wraps it for callers that hold a CommandInfo, while the count and id
 * functions let a caller walk the table by index. RestoreGantryOutputs uses none of this and works
 * only on the two arrays it is given.
 */
#include "handlers/scripts/CommandScripts.h"

#include "commands/CommandInfo.h"
#include "core/TextEncoding.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "handlers/scripts/EmbeddedScripts.h"

#include <cstring>

namespace Corvantix
{

namespace
{
    /** Which probe pin check block follows the name line. */
    enum class Check
    {
        // The file's text is used without an inserted block; only its last line feed may still be
        // dropped.
        none,           ///< none
        // Passed to GetProbeCheckScript as false. The rows that use it measure a tool or a height:
        // 641, 642, 706, 753 and 788.
        pins,           ///< the pin test alone (tool and height measuring)
        // Passed to GetProbeCheckScript as true. The rows 803 to 815 use it, from probe
        // calibration to surface measuring.
        pinsAndTool     ///< the pin test and the test that the current tool is the probe
    };

    // One command's recipe. The id must be unique, because the search stops at the first match and
    // a second row with the same id would never be reached. The file name must equal a name in the
    // embedded table character for character, or the script comes out empty. A check other than
    // none also needs a file whose first line ends with a line feed, since the block goes in
    // behind it.
    struct ScriptRow
    {
        // Ids may have gaps: 643 has no row, so it has no built-in script. The order does not
        // matter to the search, but it is the order in which GetCommandScriptId hands the ids out.
        CommandID id;
        const char* file;       ///< in data/scripts/commands
        Check check;
        // The rows with false all have Check::none, so trimming and inserting a block do not meet
        // in one script.
        bool finalLineFeed;     ///< false: the file's last line feed is not part of the text
    };

    // Every command with a built-in script, in ascending id order.
    constexpr ScriptRow rows[] = {
        { 438, "438_ToolChange.gcode", Check::none, false },
        { 539, "539_ToolSelect.gcode", Check::none, false },
        { 641, "641_MeasureCurrentTool.gcode", Check::pins, true },
        { 642, "642_MeasureAllTools.gcode", Check::pins, true },
        { 644, "644_MoveToZero.gcode", Check::none, true },
        { 645, "645_MoveTo.gcode", Check::none, true },
        { 648, "648_MoveAxisToZeroX.gcode", Check::none, true },
        { 649, "649_MoveAxisToZeroY.gcode", Check::none, true },
        { 650, "650_MoveAxisToZeroZ.gcode", Check::none, true },
        { 651, "651_MoveAxisToZeroA.gcode", Check::none, true },
        { 652, "652_MoveAxisToZeroB.gcode", Check::none, true },
        { 653, "653_MoveAxisToZeroC.gcode", Check::none, true },
        { 654, "654_MoveAxisToZeroU.gcode", Check::none, true },
        { 655, "655_MoveAxisToZeroV.gcode", Check::none, true },
        { 656, "656_MoveAxisToZeroW.gcode", Check::none, true },
        { 657, "657_MoveAxisToZeroXY.gcode", Check::none, true },
        { 658, "658_MoveAxisToZeroUV.gcode", Check::none, true },
        { 659, "659_MoveToG28.gcode", Check::none, true },
        { 660, "660_MoveToG30.gcode", Check::none, true },
        { 661, "661_MoveToSelectedLine.gcode", Check::none, true },
        { 662, "662_MoveToSelectedLineXY.gcode", Check::none, true },
        { 663, "663_MovePositionToCamera.gcode", Check::none, true },
        { 664, "664_MoveCameraToPosition.gcode", Check::none, true },
        { 665, "665_MoveCameraToSelectedLineXY.gcode", Check::none, true },
        { 667, "667_MachinePositionToZero.gcode", Check::none, false },
        { 668, "668_MachinePositionTo.gcode", Check::none, false },
        { 671, "671_MachinePositionAxisToZeroX.gcode", Check::none, false },
        { 672, "672_MachinePositionAxisToZeroY.gcode", Check::none, false },
        { 673, "673_MachinePositionAxisToZeroZ.gcode", Check::none, false },
        { 674, "674_MachinePositionAxisToZeroA.gcode", Check::none, false },
        { 675, "675_MachinePositionAxisToZeroB.gcode", Check::none, false },
        { 676, "676_MachinePositionAxisToZeroC.gcode", Check::none, false },
        { 677, "677_MachinePositionAxisToZeroU.gcode", Check::none, false },
        { 678, "678_MachinePositionAxisToZeroV.gcode", Check::none, false },
        { 679, "679_MachinePositionAxisToZeroW.gcode", Check::none, false },
        { 680, "680_MachinePositionAxisToZeroXY.gcode", Check::none, false },
        { 681, "681_MachinePositionAxisToZeroUV.gcode", Check::none, false },
        { 683, "683_MachinePositionUnwindA.gcode", Check::none, false },
        { 684, "684_MachinePositionUnwindB.gcode", Check::none, false },
        { 685, "685_MachinePositionUnwindC.gcode", Check::none, false },
        { 686, "686_MachinePositionUnwindABC.gcode", Check::none, false },
        { 687, "687_MachinePositionAsG28.gcode", Check::none, false },
        { 688, "688_MachinePositionAsG30.gcode", Check::none, false },
        { 689, "689_MachinePositionResetTHC.gcode", Check::none, false },
        { 691, "691_WorkPositionToZero.gcode", Check::none, false },
        { 692, "692_WorkPositionTo.gcode", Check::none, true },
        { 695, "695_WorkPositionAxisToZeroX.gcode", Check::none, false },
        { 696, "696_WorkPositionAxisToZeroY.gcode", Check::none, false },
        { 697, "697_WorkPositionAxisToZeroZ.gcode", Check::none, false },
        { 698, "698_WorkPositionAxisToZeroA.gcode", Check::none, false },
        { 699, "699_WorkPositionAxisToZeroB.gcode", Check::none, false },
        { 700, "700_WorkPositionAxisToZeroC.gcode", Check::none, false },
        { 701, "701_WorkPositionAxisToZeroU.gcode", Check::none, false },
        { 702, "702_WorkPositionAxisToZeroV.gcode", Check::none, false },
        { 703, "703_WorkPositionAxisToZeroW.gcode", Check::none, false },
        { 704, "704_WorkPositionAxisToZeroXY.gcode", Check::none, false },
        { 705, "705_WorkPositionAxisToZeroUV.gcode", Check::none, false },
        { 706, "706_MeasureWorkHeight.gcode", Check::pins, true },
        { 708, "708_WorkOffsetToZero.gcode", Check::none, true },
        { 709, "709_WorkOffsetTo.gcode", Check::none, true },
        { 712, "712_WorkOffsetAxisToZeroX.gcode", Check::none, true },
        { 713, "713_WorkOffsetAxisToZeroY.gcode", Check::none, true },
        { 714, "714_WorkOffsetAxisToZeroZ.gcode", Check::none, true },
        { 715, "715_WorkOffsetAxisToZeroA.gcode", Check::none, true },
        { 716, "716_WorkOffsetAxisToZeroB.gcode", Check::none, true },
        { 717, "717_WorkOffsetAxisToZeroC.gcode", Check::none, true },
        { 718, "718_WorkOffsetAxisToZeroU.gcode", Check::none, true },
        { 719, "719_WorkOffsetAxisToZeroV.gcode", Check::none, true },
        { 720, "720_WorkOffsetAxisToZeroW.gcode", Check::none, true },
        { 721, "721_WorkOffsetAxisToZeroXY.gcode", Check::none, true },
        { 722, "722_WorkOffsetAxisToZeroUV.gcode", Check::none, true },
        { 723, "723_WorkPositionSelectedLine.gcode", Check::none, true },
        { 724, "724_WorkPositionSelectedLineXY.gcode", Check::none, true },
        { 725, "725_WorkPositionCameraXY.gcode", Check::none, true },
        { 729, "729_CoordinateSystemSelect1.gcode", Check::none, true },
        { 730, "730_CoordinateSystemSelect2.gcode", Check::none, true },
        { 731, "731_CoordinateSystemSelect3.gcode", Check::none, true },
        { 732, "732_CoordinateSystemSelect4.gcode", Check::none, true },
        { 733, "733_CoordinateSystemSelect5.gcode", Check::none, true },
        { 734, "734_CoordinateSystemSelect6.gcode", Check::none, true },
        { 735, "735_CoordinateSystemSelect7.gcode", Check::none, true },
        { 736, "736_CoordinateSystemSelect8.gcode", Check::none, true },
        { 737, "737_CoordinateSystemSelect9.gcode", Check::none, true },
        { 738, "738_CoordinateSystemToZero.gcode", Check::none, true },
        { 739, "739_CoordinateSystemTo.gcode", Check::none, true },
        { 742, "742_CoordinateSystemAxisToZeroX.gcode", Check::none, true },
        { 743, "743_CoordinateSystemAxisToZeroY.gcode", Check::none, true },
        { 744, "744_CoordinateSystemAxisToZeroZ.gcode", Check::none, true },
        { 745, "745_CoordinateSystemAxisToZeroA.gcode", Check::none, true },
        { 746, "746_CoordinateSystemAxisToZeroB.gcode", Check::none, true },
        { 747, "747_CoordinateSystemAxisToZeroC.gcode", Check::none, true },
        { 748, "748_CoordinateSystemAxisToZeroU.gcode", Check::none, true },
        { 749, "749_CoordinateSystemAxisToZeroV.gcode", Check::none, true },
        { 750, "750_CoordinateSystemAxisToZeroW.gcode", Check::none, true },
        { 751, "751_CoordinateSystemAxisToZeroXY.gcode", Check::none, true },
        { 752, "752_CoordinateSystemAxisToZeroUV.gcode", Check::none, true },
        { 753, "753_MeasureCoordinateSystemHeight.gcode", Check::pins, true },
        { 755, "755_CoordinateSystemOffsetToZero.gcode", Check::none, true },
        { 756, "756_CoordinateSystemOffsetTo.gcode", Check::none, true },
        { 759, "759_CoordinateSystemOffsetAxisToZeroX.gcode", Check::none, true },
        { 760, "760_CoordinateSystemOffsetAxisToZeroY.gcode", Check::none, true },
        { 761, "761_CoordinateSystemOffsetAxisToZeroZ.gcode", Check::none, true },
        { 762, "762_CoordinateSystemOffsetAxisToZeroA.gcode", Check::none, true },
        { 763, "763_CoordinateSystemOffsetAxisToZeroB.gcode", Check::none, true },
        { 764, "764_CoordinateSystemOffsetAxisToZeroC.gcode", Check::none, true },
        { 765, "765_CoordinateSystemOffsetAxisToZeroU.gcode", Check::none, true },
        { 766, "766_CoordinateSystemOffsetAxisToZeroV.gcode", Check::none, true },
        { 767, "767_CoordinateSystemOffsetAxisToZeroW.gcode", Check::none, true },
        { 768, "768_CoordinateSystemOffsetAxisToZeroXY.gcode", Check::none, true },
        { 769, "769_CoordinateSystemOffsetAxisToZeroUV.gcode", Check::none, true },
        { 773, "773_ToolOffsetToZero.gcode", Check::none, true },
        { 774, "774_ToolOffsetTo.gcode", Check::none, true },
        { 777, "777_ToolOffsetAxisToZeroX.gcode", Check::none, true },
        { 778, "778_ToolOffsetAxisToZeroY.gcode", Check::none, true },
        { 779, "779_ToolOffsetAxisToZeroZ.gcode", Check::none, true },
        { 780, "780_ToolOffsetAxisToZeroA.gcode", Check::none, true },
        { 781, "781_ToolOffsetAxisToZeroB.gcode", Check::none, true },
        { 782, "782_ToolOffsetAxisToZeroC.gcode", Check::none, true },
        { 783, "783_ToolOffsetAxisToZeroU.gcode", Check::none, true },
        { 784, "784_ToolOffsetAxisToZeroV.gcode", Check::none, true },
        { 785, "785_ToolOffsetAxisToZeroW.gcode", Check::none, true },
        { 786, "786_ToolOffsetAxisToZeroXY.gcode", Check::none, true },
        { 787, "787_ToolOffsetAxisToZeroUV.gcode", Check::none, true },
        { 788, "788_MeasureToolLength.gcode", Check::pins, true },
        { 789, "789_ToolOffsetFromToolTable.gcode", Check::none, true },
        { 790, "790_Home.gcode", Check::none, true },
        { 792, "792_CycleMillFacing.gcode", Check::none, true },
        { 793, "793_CycleMillProfile.gcode", Check::none, true },
        { 794, "794_CycleMillPocket.gcode", Check::none, true },
        { 795, "795_CycleMillCircularPocket.gcode", Check::none, true },
        { 796, "796_CycleDrill.gcode", Check::none, true },
        { 797, "797_CycleDrillTap.gcode", Check::none, true },
        { 798, "798_CycleTurnRoughingX.gcode", Check::none, true },
        { 799, "799_CycleTurnRoughingZ.gcode", Check::none, true },
        { 800, "800_CycleTurnGrooving.gcode", Check::none, true },
        { 801, "801_CycleTurnThreading.gcode", Check::none, true },
        { 803, "803_ProbeCalibration.gcode", Check::pinsAndTool, true },
        { 804, "804_MeasureEdgeFind.gcode", Check::pinsAndTool, true },
        { 805, "805_MeasureEdgePosition.gcode", Check::pinsAndTool, true },
        { 806, "806_MeasureEdgeAngle.gcode", Check::pinsAndTool, true },
        { 807, "807_MeasureInsideCorner.gcode", Check::pinsAndTool, true },
        { 808, "808_MeasureOutsideCorner.gcode", Check::pinsAndTool, true },
        { 809, "809_MeasureHole.gcode", Check::pinsAndTool, true },
        { 810, "810_MeasureProtrusion.gcode", Check::pinsAndTool, true },
        { 811, "811_MeasureSlot.gcode", Check::pinsAndTool, true },
        { 812, "812_MeasureTab.gcode", Check::pinsAndTool, true },
        { 813, "813_MeasureSurfaceHeight.gcode", Check::pinsAndTool, true },
        { 814, "814_MeasureSurfaceAngle.gcode", Check::pinsAndTool, true },
        { 815, "815_MeasureSurface.gcode", Check::pinsAndTool, true },
        { 816, "816_GantrySquare.gcode", Check::none, true },
    };

    // Derived from the array, so a new row is counted without a second edit. The cast to int lets
    // it be compared with the signed index in GetCommandScriptId.
    constexpr int rowCount = (int) (sizeof (rows) / sizeof (rows[0]));

    // Walks the table from the top and returns a pointer into it, or null for an id without a row.
    // The table is constant and static, so the pointer needs no release and stays valid.
    const ScriptRow* findRow (CommandID id) noexcept
    {
        for (const auto& row : rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    // Finds an embedded file by its full name. strcmp compares the characters; comparing the two
    // pointers would only tell whether they are the same address. An unknown name gives an empty
    // string, which the caller asserts against.
    std::string embeddedText (const char* fileName)
    {
        // EmbeddedScripts sets the number of entries through this argument, so it has to be called
        // before the loop reads count.
        std::size_t count = 0;
        const EmbeddedText* texts = EmbeddedScripts (count);
        for (std::size_t i = 0; i < count; ++i)
            if (std::strcmp (fileName, texts[i].name) == 0)
                return std::string (texts[i].text, texts[i].size);
        return {};
    }

    // The values 6 and 7 stand for U and V, the places these letters have in XYZABCUVW when
    // counted from 0. W, at 8, does not count.
    bool drivesUOrV (int32_t axis) noexcept { return axis == 6 || axis == 7; }
}

// Builds the text afresh on each call from the table row and the embedded file, so the caller owns
// the result and may change it. An id without a row gives an empty string. The check block goes in
// before the end is trimmed, so both steps work on the complete file text.
std::string GetCommandScriptUtf8 (CommandID id)
{
    const ScriptRow* row = findRow (id);
    if (row == nullptr)
        return {};

    std::string text = embeddedText (row->file);
    // The assertion acts in debug builds only. In a release build a missing file gives an empty
    // text, and the steps below still run on it.
    jassert (! text.empty());   // every row has its file in data/scripts/commands
    if (row->check != Check::none)
    {
        // The check block stands right after the name line.
        const auto lineEnd = text.find ('\n');
        // The insertion needs this line end. Without one, lineEnd + 1 would wrap round to 0 and
        // the block would land in front of the name line.
        jassert (lineEnd != std::string::npos);
        // The check block comes as a juce::String and is converted back to UTF-8 here, so that it
        // matches the narrow text it is inserted into.
        const std::string block = JuceToStdString (GetProbeCheckScript (row->check == Check::pinsAndTool));
        // One past the line feed, so the name line keeps its own line end. For a text that begins
        // "(Probe)\nG90", lineEnd is 7 and the block goes in at 8, just before G90.
        text.insert (lineEnd + 1, block);
    }
    // Takes off one line feed at most: "M2\n" becomes "M2", while "M2\n\n" keeps its first one.
    // The test for empty must come before back(), which may not be called on an empty string.
    if (! row->finalLineFeed && ! text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The wide form for callers that hold a command object. Only the id is read from it.
juce::String GetCommandScript (const CommandInfo* command)
{
    // A null command is answered like a command without a script, with an empty string, so callers
    // need not test for it first.
    if (command == nullptr)
        return {};
    return StdToJuceString (GetCommandScriptUtf8 (command->id));
}

// The upper limit for GetCommandScriptId: valid indices run from 0 to one less than this count.
int GetCommandScriptCount() noexcept { return rowCount; }

// Together with the count this lists the commands that have a script, in table order. Index 0
// gives 438 and the last index gives 816.
CommandID GetCommandScriptId (int index) noexcept
{
    // The range test comes first, so the array is not read out of bounds. An index below 0 or from
    // rowCount upwards gives -1, which no row uses as its id.
    return index >= 0 && index < rowCount ? rows[index].id : -1;
}

// Compares nine outputs before and after a change and takes back those that newly drive U or V.
// Only now is written to. The return value is the number of entries put back, so 0 means that now
// was left as it was.
int RestoreGantryOutputs (const int32_t before[9], int32_t now[9]) noexcept
{
    int restored = 0;
    // Both conditions are needed. With before 1 and now 6 the entry returns to 1 and is counted.
    // With before 7 and now 6 it stays at 6, because that output drove one of the two axes
    // already. With before 6 and now 0 it stays at 0, because giving up U or V is not undone.
    for (int i = 0; i < 9; ++i)
        if (drivesUOrV (now[i]) && ! drivesUOrV (before[i]))
        {
            // The whole former value comes back, whatever it was, and not a neutral one. Since
            // that value is neither 6 nor 7, a second call with the same arrays finds nothing more
            // to restore and returns 0.
            now[i] = before[i];
            ++restored;
        }
    return restored;
}

} // namespace Corvantix
