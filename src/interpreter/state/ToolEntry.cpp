/*
 * Converts a tool record to and from one text line of the tool table. ToLine writes number,
 * diameter and the nine offsets as letter tokens, then key=value tokens for the fields worth
 * storing, and last the comment after a semicolon. Parse resets the record, splits off the
 * comment, cuts the rest at unquoted spaces and assigns token by token. Both directions share the
 * name tables and must agree on the keys, so a field added to one needs its counterpart in the
 * other.
 */
#include "interpreter/state/ToolEntry.h"

#include "core/AxisLetters.h"
#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "interpreter/state/TableFileCls.h"

#include <cmath>
#include <cstring>

namespace
{
    // Indexed by the kind code, so the order must follow the codes. The names themselves are
    // stored in the file: after a rename, lines with the old text parse as kind 0.
    const char* const kindNames[toolKindCount] =
    {
        "Unknown", "End Mill", "Serrated Mill", "Bull Nose", "Ball Nose", "Lollipop", "Chamfer",
        "V-Bit", "Dove Tail", "Slot Mill", "Thread Mill", "Insert Mill", "Face Mill",
        "Twist Drill", "Parabolic Drill", "Insert Drill", "Center Drill", "Spot Drill",
        "Spade Drill", "Gun Drill", "Reamer", "Annular Cutter", "Tap Cut", "Tap Form", "Bore",
        "Turn Ext.", "Turn Int.", "Turn Groove Ext.", "Turn Groove Int.", "Turn Thread Ext.",
        "Turn Thread Int.", "Probe"
    };

    const char* const materialNames[toolMaterialCount] = { "Unknown", "HSS", "Cobalt", "Carbide", "PCD" };

    const char* const coatingNames[toolCoatingCount] = { "Uncoated", "TiN", "TiCN", "ZrN", "TiAlN", "AlTin" };

    /** Values below this magnitude are not worth a field of their own. */
    constexpr double writeLimit = 1e-6;

    /** The six-decimal form; a value that is not finite is written as 0.0 so
        that the line stays readable (an empty number would reject it). */
    std::string Number (double v)
    {
        return TableFileCls::FormatNumber (std::isfinite (v) ? v : 0.0);
    }

    // A field left out here comes back with the value Reset gives it. For example, a pitch of 0.5
    // adds " tp=0.5", while 0.0000004 adds nothing.
    void AddOptional (std::string& line, const char* key, double v)
    {
        if (std::isfinite (v) && std::fabs (v) >= writeLimit)
            line.append (" ").append (key).append ("=").append (Number (v));
    }

    std::string Integer (int32_t v) { return TableFileCls::FormatInt (v); }

    void AddCount (std::string& line, const char* key, int32_t v)
    {
        if (v > 0)
            line.append (" ").append (key).append ("=").append (Integer (v));
    }

    // The quotes keep a name such as End Mill in one token when SplitQuoted reads the line back. A
    // null name, which the name getters give for a code out of range, leaves the key out.
    void AddName (std::string& line, const char* key, const char* name)
    {
        if (name != nullptr)
            line.append (" ").append (key).append ("=\"").append (name).append ("\"");
    }

    bool IsWritablePosition (const POSITION& p)
    {
        return p.IsDefined() && ! p.IsZero();
    }

    /** The name value of typ, mat and cot: trailing line feeds removed, then
        spaces and double quotes around it. */
    std::string CleanName (std::string value)
    {
        while (! value.empty() && value.back() == '\n')
            value.pop_back();
        Corvantix::StrTrimAny (value, " \"");
        return value;
    }

    int32_t FindName (const std::string& value, const char* const* names, int count)
    {
        // The search ignores case and starts at 1, because entry 0 is also the answer for a name
        // that is not found; an unknown name therefore does not reject the line.
        const std::string clean = CleanName (value);
        for (int i = 1; i < count; ++i)
            if (Corvantix::StrCompareNoCase (clean, names[i]) == 0)
                return i;
        return 0;
    }

    /** A number at the start of text that is finite; false for anything else. */
    bool ReadNumber (const char* text, double& value)
    {
        return Corvantix::ParseDoubleC (text, value) && std::isfinite (value);
    }

    /** A number rounded to the nearest integer, halves away from zero; false
        when it does not fit a 32-bit integer. */
    bool ToInt32 (double value, int32_t& out)
    {
        const double r = std::round (value);
        // The range is tested before the cast, which would be undefined outside it, and the
        // negated form also refuses NaN. 2.5 becomes 3 and -2.5 becomes -3.
        if (! (r >= -2147483648.0 && r <= 2147483647.0))
            return false;
        out = (int32_t) r;
        return true;
    }

    /** Splits at single spaces; a space inside double quotes does not split and
        the quotes stay in the token. An empty text gives one empty token. */
    std::vector<std::string> SplitQuoted (const std::string& text)
    {
        // Starts with one token so that back() is valid from the first character. Two spaces in a
        // row give an empty token between them, and a trailing space gives one at the end; Parse
        // rejects a line that has either.
        std::vector<std::string> tokens (1);
        bool quoted = false;
        for (char c : text)
        {
            if (c == '"')
                quoted = ! quoted;
            if (c == ' ' && ! quoted)
                tokens.emplace_back();
            else
                tokens.back().push_back (c);
        }
        return tokens;
    }
}

const char* GetToolKindName (int32_t kind) noexcept
{
    // The range test keeps a code read from elsewhere from indexing past the table; callers must
    // handle the null.
    return kind >= 0 && kind < toolKindCount ? kindNames[kind] : nullptr;
}

const char* GetToolMaterialName (int32_t material) noexcept
{
    return material >= 0 && material < toolMaterialCount ? materialNames[material] : nullptr;
}

const char* GetToolCoatingName (int32_t coating) noexcept
{
    return coating >= 0 && coating < toolCoatingCount ? coatingNames[coating] : nullptr;
}

//==============================================================================
std::string ToolEntry::ToLine() const
{
    static const char* const axisLetters[9] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
    static const char* const toolChangeKeys[9] = { "tcx", "tcy", "tcz", "tca", "tcb", "tcc", "tcu", "tcv", "tcw" };
    static const char* const sensorKeys[3] = { "sox", "soy", "soz" };

    std::string line = "T" + Integer (number);
    line.append (" D").append (Number (diameter));
    // Number, diameter and all nine offsets are written even when zero, unlike the fields that
    // follow.
    for (int i = 0; i < 9; ++i)
        line.append (" ").append (axisLetters[i]).append (Number (offset.Get (i)));

    if (type != toolKindUnknown)
        AddName (line, "typ", GetToolKindName (type));

    // Once the position qualifies, its zero components are still left out one by one, and Parse
    // leaves them at their reset value.
    if (IsWritablePosition (toolChangePos))
        for (int i = 0; i < 9; ++i)
            AddOptional (line, toolChangeKeys[i], toolChangePos.Get (i));

    if (IsWritablePosition (POSITION (sensorOffset)))
        for (int i = 0; i < 3; ++i)
            AddOptional (line, sensorKeys[i], sensorOffset.Get (i));

    if (skipMeasure) line.append (" stm=1");
    if (skipChange) line.append (" stc=1");

    if (material != toolMaterialUnknown)
        AddName (line, "mat", GetToolMaterialName (material));
    if (coating != toolCoatingUncoated)
        AddName (line, "cot", GetToolCoatingName (coating));

    AddOptional (line, "tln", totalLength);
    AddOptional (line, "len", length);
    AddOptional (line, "sd", shankDiameter);
    AddOptional (line, "shl", shoulderLength);
    AddOptional (line, "shd", shoulderDiameter);
    AddOptional (line, "fl", fluteLength);
    AddCount (line, "fc", fluteCount);
    AddOptional (line, "tp", pitch);
    AddOptional (line, "cr", cornerRadius);
    AddCount (line, "ta", taperAngle);
    AddOptional (line, "psz", sizeZ);
    AddOptional (line, "psx", sizeX);
    AddOptional (line, "psy", sizeY);
    AddOptional (line, "pox", offX);
    AddOptional (line, "poy", offY);
    AddOptional (line, "ptr", travel);
    AddCount (line, "cool", coolant);

    // The keys count from one: params[0] is written as par1 and params[5] as par6.
    for (int i = 0; i < 6; ++i)
        AddOptional (line, ("par" + Integer (i + 1)).c_str(), params[i]);

    AddOptional (line, "sfd", feed);
    AddOptional (line, "sfz", feedZ);
    AddOptional (line, "ssp", spindleSpeed);

    // A line end inside the comment would start a line of its own in the file;
    // the reader ends the comment there anyway.
    const std::string name = comment.substr (0, comment.find_first_of ("\r\n"));
    if (! name.empty())
        line.append (";").append (name);

    return line;
}

int ToolEntry::ToLine (char* buffer, int bufferSize) const
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;

    const std::string line = ToLine();
    // A line that does not fit is cut, with one byte kept for the terminating zero. A buffer of 5
    // for "T1 D6.0" receives "T1 D" and the answer is 4, the characters written without the zero.
    const size_t n = std::min (line.size(), (size_t) bufferSize - 1);
    std::memcpy (buffer, line.data(), n);
    buffer[n] = 0;
    return (int) n;
}

//==============================================================================
bool ToolEntry::Parse (const std::string& lineIn)
{
    // Every field starts from its reset value, because the line names only some of them. It also
    // clears what SplitComment would leave in comment when the line has no semicolon. After a
    // false answer the record can be partly filled and should not be used as a tool.
    Reset();

    // A carriage return before the line end belongs to the line end, not to the
    // last token (a "typ" value would not be recognised otherwise).
    std::string line = TableFileCls::SplitComment (lineIn, comment);

    // Once false it never becomes true again, so the line is rejected in the end. The next token
    // that needs a number stops the parse at once, while name tokens are still taken.
    bool acceptable = true;

    for (const std::string& token : SplitQuoted (line))
    {
        if (token.empty())
        {
            // Also the case for an empty line, one holding only a comment, and one with a space
            // before the semicolon, such as "T1 D6 ;x". ToLine therefore puts the semicolon
            // directly after the last token.
            acceptable = false;
            continue;
        }

        const size_t equals = token.find ('=');
        if (equals != std::string::npos)
        {
            const std::string key = token.substr (0, equals);
            const std::string value = token.substr (equals + 1);

            // The three name keys are handled before the number is read, since their values are
            // text and ReadNumber would reject them.
            if (key == "typ") { type = FindName (value, kindNames, toolKindCount); continue; }
            if (key == "mat") { material = FindName (value, materialNames, toolMaterialCount); continue; }
            if (key == "cot") { coating = FindName (value, coatingNames, toolCoatingCount); continue; }

            double v = 0.0;
            // Every other key needs a finite number, even one that is then ignored.
            if (! acceptable || ! ReadNumber (value.c_str(), v))
                return false;

            auto setCount = [v] (int32_t& field) { return ToInt32 (v, field); };

            // The position in letters is the axis index, so tcb sets component 4. strchr also
            // finds the terminating zero, hence the test of key[2]. A letter that is no axis falls
            // through and is ignored.
            if (key.size() == 3 && key[0] == 't' && key[1] == 'c')
            {
                static const char letters[] = "xyzabcuvw";
                const char* at = std::strchr (letters, key[2]);
                if (at != nullptr && key[2] != 0)
                {
                    toolChangePos[(int) (at - letters)] = v;
                    continue;
                }
            }

            // A key given twice keeps its last value. Counts are rounded, so fc=2.5 gives 3, and
            // one beyond 32 bits rejects the line. Feeds and spindle speed that are zero or
            // negative become notSet.
            if (key == "sox") sensorOffset.x = v;
            else if (key == "soy") sensorOffset.y = v;
            else if (key == "soz") sensorOffset.z = v;
            else if (key == "stm") skipMeasure = std::fabs (v) >= 1e-13;
            else if (key == "stc") skipChange = std::fabs (v) >= 1e-13;
            else if (key == "fc") { if (! setCount (fluteCount)) return false; }
            else if (key == "ta") { if (! setCount (taperAngle)) return false; }
            else if (key == "cool") { if (! setCount (coolant)) return false; }
            else if (key == "sfd") feed = v > 0.0 ? v : notSet;
            else if (key == "sfz") feedZ = v > 0.0 ? v : notSet;
            else if (key == "ssp") spindleSpeed = v > 0.0 ? v : notSet;
            else if (key == "tln") totalLength = v;
            else if (key == "len") length = v;
            else if (key == "sd") shankDiameter = v;
            else if (key == "shl") shoulderLength = v;
            else if (key == "shd") shoulderDiameter = v;
            else if (key == "fl") fluteLength = v;
            else if (key == "tp") pitch = v;
            else if (key == "cr") cornerRadius = v;
            else if (key == "psz") sizeZ = v;
            else if (key == "psx") sizeX = v;
            else if (key == "psy") sizeY = v;
            else if (key == "pox") offX = v;
            else if (key == "poy") offY = v;
            else if (key == "ptr") travel = v;
            else if (key.size() == 4 && key.compare (0, 3, "par") == 0 && key[3] >= '1' && key[3] <= '6')
                params[key[3] - '1'] = v;
            // any other key with a number is ignored
            continue;
        }

        double v = 0.0;
        // The token is not empty, so skipping its first character stays within the string. The
        // number is checked before the letter: X12.5 sets offset[0] to 12.5.
        if (! acceptable || ! ReadNumber (token.c_str() + 1, v))
            return false;

        switch (token[0])
        {
            case 'T': case 't': if (! ToInt32 (v, number)) return false; break;
            case 'D': case 'd': diameter = v; break;
            // These letters are accepted with a valid number, but the value is dropped, so ToLine
            // does not write them back.
            case 'I': case 'i': case 'J': case 'j': case 'Q': case 'q': break;
            default:
            {
                const int axis = AxisLetterToIndexAnyCase (token[0]);
                if (axis >= 0)
                    offset[axis] = v;
                else
                    acceptable = false;
                break;
            }
        }
    }

    return acceptable;
}
