/*
 * Turns parameter text into writes to the named-value store, and the store's values back into
 * text. Apply cuts the text into pieces, has each split into a name and a value, and writes the
 * accepted names to the store. Format puts out the coordinate system and the axis groups first,
 * then walks the store for the other entries whose flags are set. The fixed names are left out of
 * that walk, so that no value appears twice. The blank lines between the groups are skipped when
 * the text is read again.
 */
#include "interpreter/state/ParametersFileCls.h"

#include "core/NameValueCls.h"
#include "core/NumberUtils.h"
#include "interpreter/state/TableFileCls.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace Interpreter
{

namespace
{
constexpr const char* workOffsetNames[] = { "_workoff_x", "_workoff_y", "_workoff_z", "_workoff_a", "_workoff_b",
                                            "_workoff_c", "_workoff_u", "_workoff_v", "_workoff_w" };
constexpr const char* home1Names[] = { "_home1_x", "_home1_y", "_home1_z", "_home1_a", "_home1_b",
                                       "_home1_c", "_home1_u", "_home1_v", "_home1_w" };
constexpr const char* home2Names[] = { "_home2_x", "_home2_y", "_home2_z", "_home2_a", "_home2_b",
                                       "_home2_c", "_home2_u", "_home2_v", "_home2_w" };
constexpr const char* coordSysName = "_coordsys";

bool IsFixedLine (std::string_view key) noexcept
{
    if (key == coordSysName)
        return true;
    for (const auto* names : { workOffsetNames, home1Names, home2Names })
        for (int k = 0; k < 9; ++k)
            if (key == names[k])
                return true;
    return false;
}

bool IsSeparator (char c) noexcept
{
    return c == ' ' || c == '\t';
}

// The largest finite double has 309 digits before the point; with a sign, the point and six
// decimals that makes 317 characters, well within the buffer.
void AppendNumber (std::string& out, double value)
{
    // Room for every finite double in six-decimal form, so that no value is
    // written short or left out.
    char buffer[400];
    const int length = Corvantix::SPrintDoubleBuf (buffer, static_cast<int> (sizeof buffer), value);
    out.append (buffer, static_cast<std::size_t> (length));
}

void AppendAxes (std::string& out, const Corvantix::NameValueCls& store, const char* const (&names)[9])
{
    for (const char* name : names)
    {
        const double value = store.GetValueByKey (name, true, true, -1);
        // A value that is not finite gets no line at all, so the group may hold fewer than nine
        // lines.
        if (! std::isfinite (value))
            continue;
        out += name;
        out += ' ';
        AppendNumber (out, value);
        out += '\n';
    }
}

/** One line piece: the name and value fields, or false when the piece is skipped. */
bool SplitPiece (std::string_view piece, std::string_view& name, std::string_view& value)
{
    // This looks at the first character before the line end is trimmed, so a blank line is dropped
    // here.
    if (piece.empty() || piece.front() == '\r' || piece.front() == ';' || piece.front() == '\n')
        return false;

    // The line end belongs to no field (a name written without a value keeps no
    // carriage return or line feed).
    while (! piece.empty() && (piece.back() == '\n' || piece.back() == '\r'))
        piece.remove_suffix (1);

    std::string_view fields[2];
    int count = 0;
    std::size_t k = 0;
    // Reading stops after two fields, so text after the value is ignored: "_a 5 note" gives the
    // name "_a" and the value "5".
    while (count < 2)
    {
        while (k < piece.size() && IsSeparator (piece[k]))
            ++k;
        if (k >= piece.size())
            break;
        const std::size_t start = k;
        while (k < piece.size() && ! IsSeparator (piece[k]))
            ++k;
        fields[count++] = piece.substr (start, k - start);
    }

    // A piece of nothing but spaces and tabs has no fields; testing the count first keeps front()
    // off an empty view. Leading blanks before the name are allowed.
    if (count == 0 || fields[0].front() != '_')
        return false;

    name = fields[0];
    value = count > 1 ? fields[1] : std::string_view();
    return true;
}
}

int ParametersFileCls::Apply (const std::string& text, Corvantix::NameValueCls& store)
{
    int written = 0;
    std::size_t position = 0;
    while (position < text.size())
    {
        // A piece ends after its line feed or after maxPieceLength characters.
        std::size_t end = text.find ('\n', position);
        end = end == std::string::npos ? text.size() : end + 1;
        // A line of 600 characters, line feed included, is taken as pieces of 511 and 89, and the
        // second is judged as a line of its own.
        if (end - position > static_cast<std::size_t> (maxPieceLength))
            end = position + static_cast<std::size_t> (maxPieceLength);

        const std::string_view piece (text.data() + position, end - position);
        // The position moves on before the piece is judged, so a skipped piece cannot hold up the
        // loop.
        position = end;

        std::string_view name, valueText;
        if (! SplitPiece (piece, name, valueText))
            continue;

        double value = std::numeric_limits<double>::quiet_NaN();
        // The field is a view into the text without a terminating null, so it is copied into a
        // string before being passed as a C string.
        if (! valueText.empty())
            Corvantix::ParseDoubleC (std::string (valueText).c_str(), value);

        store.SetValue (name, true, true, value, -1, 1, Corvantix::NameValueCls::unitNone, 1);
        ++written;
    }
    return written;
}

std::string ParametersFileCls::Format (const Corvantix::NameValueCls& store)
{
    std::string out;

    const double coordSys = store.GetValueByKey (coordSysName, true, true, -1);
    // NaN fails both comparisons, so an undefined number writes no line. The range test also makes
    // the cast below well defined; it drops a fraction, so 54.7 is written as 54.
    if (coordSys >= 1.0 && coordSys <= 999.0)
    {
        out += coordSysName;
        out += ' ';
        out += TableFileCls::FormatInt (static_cast<int32_t> (coordSys));
        out += '\n';
    }
    out += '\n';
    AppendAxes (out, store, workOffsetNames);
    out += '\n';
    AppendAxes (out, store, home1Names);
    out += '\n';
    AppendAxes (out, store, home2Names);
    out += '\n';

    Corvantix::NameValueCls::Position cursor = store.GetFirst();
    Corvantix::NameValueCls::Entry entry;
    std::string key;
    while (store.GetNext (cursor, entry, key))
    {
        // Flags of 0 mean the entry is not marked for saving, and the fixed names have already had
        // their place above.
        if (entry.flags == 0 || IsFixedLine (key))
            continue;
        out += key;
        out += ' ';
        AppendNumber (out, store.GetValueByKey (key, true, true, -1));
        out += '\n';
    }
    return out;
}

} // namespace Interpreter
