/*  The comment commands of a block: queued commands become Comment records
    that the motion engine carries out in motion order; immediate commands
    (program name and description, numbered-parameter arrays, checksums, block
    grouping, the preview colour and the script dialog) act at once. */

#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/Crc.h"
#include "core/NumberUtils.h"
#include "interpreter/run/CommentCommandTable.h"
#include "interpreter/exec/ProfileFileNameCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Interpreter
{

namespace
{
    using Action = CommentCommandTable::Action;

    /** Numbered parameter #n lives in the call frame's table below 1000 and in
        the global table from 1000 on; the table is chosen by the array's first
        number, so an array never straddles the two. */
    Corvantix::NameValueCls& TableFor (FeatureHostCls& host, int64_t n)
    {
        return n >= 1000 ? host.FeatureState().parameters : host.FeatureLocals();
    }

    void SetNumbered (Corvantix::NameValueCls& table, int64_t n, double value)
    {
        table.SetValue (std::to_string (n), true, true, value, -1, 1, 0, 0);
    }

    double GetNumbered (Corvantix::NameValueCls& table, int64_t n)
    {
        return table.GetValue (std::to_string (n), true, true, -1);
    }

    /** N of an array: the number rounded half away from zero; 0 (no array)
        when it is not a usable number. */
    int64_t ArrayBase (double v)
    {
        const double r = std::round (v);
        return r >= 1.0 && r <= 2147483647.0 ? static_cast<int64_t> (r) : 0;
    }

    /** The fields of "array,": cut at every ","; an empty rest after a final
        "," is no field. */
    std::vector<std::string> ArrayFields (const std::string& argument)
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (start < argument.size())
        {
            const std::size_t comma = argument.find (',', start);
            if (comma == std::string::npos)
            {
                fields.push_back (argument.substr (start));
                break;
            }
            fields.push_back (argument.substr (start, comma - start));
            start = comma + 1;
        }
        return fields;
    }

    int HexDigit (unsigned char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    /** The codes of an "arrchr," text: bytes as unsigned values, backslash
        escapes decoded. A numeric escape ends after its last digit or at the
        first byte that is no digit of its kind, which it swallows; an escape
        still open at the end gives nothing. */
    std::vector<int> DecodeCharacters (const std::string& text)
    {
        std::vector<int> codes;
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n)
        {
            const unsigned char c = static_cast<unsigned char> (text[i++]);
            if (c != '\\')
            {
                codes.push_back (c);
                continue;
            }
            if (i >= n)
                break;

            const unsigned char e = static_cast<unsigned char> (text[i++]);
            const bool hex = e == 'x';
            const bool dec = e >= '0' && e <= '9';
            if (! hex && ! dec)
            {
                switch (e)
                {
                    case 'a': codes.push_back (7); break;
                    case 'b': codes.push_back (8); break;
                    case 't': codes.push_back (9); break;
                    case 'n': codes.push_back (10); break;
                    case 'v': codes.push_back (11); break;
                    case 'f': codes.push_back (12); break;
                    case 'r': codes.push_back (13); break;
                    case 'e': codes.push_back (27); break;
                    default:  codes.push_back (e); break;
                }
                continue;
            }

            const int base = hex ? 16 : 10;
            const int maxDigits = hex ? 2 : 3;
            int value = dec ? e - '0' : 0;
            int digits = dec ? 1 : 0;
            bool closed = false;
            while (digits < maxDigits)
            {
                if (i >= n)
                    break;
                const unsigned char d = static_cast<unsigned char> (text[i++]);
                const int v = hex ? HexDigit (d) : (d >= '0' && d <= '9' ? d - '0' : -1);
                if (v < 0)
                {
                    closed = true;  // the byte that ended the escape gives no code
                    break;
                }
                value = value * base + v;
                ++digits;
            }
            if (digits == maxDigits || closed)
                codes.push_back (value);
        }
        return codes;
    }

    /** Low byte of a parameter value for the checksum (unset counts as 0). */
    uint8_t ByteOf (double v)
    {
        const double r = std::round (v);
        if (! (std::fabs (r) <= 4.0e18))
            return 0;
        return static_cast<uint8_t> (static_cast<int64_t> (r) & 0xFF);
    }

    /** The parameter side of the script dialog for the interpreter: global
        names in the modal state's store, the rest in the current call frame. */
    class HostParameterAccess : public DlgDataCls::ParameterAccess
    {
    public:
        explicit HostParameterAccess (FeatureHostCls& h) : host (h) {}

        double GetGlobal (const std::string& name) override
        {
            return host.FeatureState().parameters.GetValue (name, true, true, -1);
        }
        void SetGlobal (const std::string& name, double value) override
        {
            // A simulation must not change settings through a bound parameter.
            const uint8_t permission = host.FeatureHasCmdSink() ? 1 : 0;
            host.FeatureState().parameters.SetValue (name, true, true, value, -1, permission, 0, 0);
        }
        double GetLocal (const std::string& name) override
        {
            return host.FeatureLocals().GetValue (name, true, true, -1);
        }
        void SetLocal (const std::string& name, double value) override
        {
            host.FeatureLocals().SetValue (name, true, true, value, -1, 1, 0, 0);
        }
        double GetStored (const std::string& key) override { return host.FeatureState().GetStoredValue (key); }
        void SetStored (const std::string& key, double value) override { host.FeatureState().SetStoredValue (key, value); }
        bool ProgramUnitsInch() override { return host.FeatureState().units == unitsInches; }
        bool DisplayUnitsInch() override { return host.FeatureDisplayUnitsInch(); }

    private:
        FeatureHostCls& host;
    };
}

//==============================================================================
int BlockFeaturesCls::ExecComments (FeatureHostCls& host)
{
    // Most blocks have no comment: no copy for them.
    if (host.FeatureBlock().Comments.GetCount() == 0)
        return 0;

    // Copied: the list is the host's block, which a command must not disturb.
    const Corvantix::StringList comments = host.FeatureBlock().Comments;
    for (int i = 0; i < comments.GetCount(); ++i)
        if (ExecComment (host, comments.GetAtRef (i)) != 0)
            return 1;
    return 0;
}

int BlockFeaturesCls::ExecComment (FeatureHostCls& host, const std::string& comment)
{
    std::size_t start = 0;
    const CommentCommandTable::Row* row = CommentCommandTable::Find (comment, start);
    if (row == nullptr)
        return 0;

    const std::string argument = comment.substr (start);
    ModalStateCls& state = host.FeatureState();

    switch (row->action)
    {
        case Action::queue:
            queueComment (host, row->subCode, argument);
            return 0;

        case Action::queueNoText:
            queueComment (host, row->subCode, {});
            return 0;

        case Action::queueFile:
        {
            // Refused in every run, so that the preview already shows it.
            std::string message;
            if (! ProfileFileNameCls::Check (argument, message))
                return host.FeatureErrorSite().Report ("ExecCode", "%s", message.c_str());
            queueComment (host, row->subCode, argument);
            return 0;
        }

        case Action::programName:
            state.name = argument;
            ProgramName = argument;
            return 0;

        case Action::programDesc:
            state.desc = argument;
            ProgramDesc = argument;
            return 0;

        case Action::dialogHeader:
            Dialog.DefineHeader (argument);
            return 0;

        case Action::dialogClear:
            Dialog.Clear();
            return 0;

        case Action::dialogItem:
            Dialog.DefineItem (argument, host.FeatureMainFileName(), host.FeatureEvaluator());
            return 0;

        case Action::dialogShow:
            execDialogShow (host);
            return 0;

        case Action::array:
            return execArray (host, argument);

        case Action::charArray:
            execCharArray (host, argument);
            return 0;

        case Action::crc16:
            execCrc16 (host, argument);
            return 0;

        case Action::ignored:
            return 0;

        case Action::blockBegin:
            if (host.FeatureHasCmdSink())
                state.inBlockGroup = true;
            return 0;

        case Action::blockEnd:
            if (host.FeatureHasCmdSink() && state.inBlockGroup)
            {
                host.FeatureCountCommand();
                state.inBlockGroup = false;
            }
            return 0;

        case Action::colourSet:
            if (host.FeatureHasPosSink())
            {
                int colour = 0;
                host.FeaturePreviewColour() = Corvantix::ParseIntHex (argument, colour)
                                                  ? static_cast<int32_t> (static_cast<uint32_t> (colour) | 0xFF000000u)
                                                  : 0;
            }
            return 0;

        case Action::colourReset:
            if (host.FeatureHasPosSink())
                host.FeaturePreviewColour() = 0;
            return 0;
    }
    return 0;
}

//==============================================================================
void BlockFeaturesCls::queueComment (FeatureHostCls& host, int subCode, const std::string& text)
{
    if (! host.FeatureHasCmdSink())
        return;

    MotionCmd::Data record;
    record.type = MotionCmd::typeComment;
    record.line = host.FeatureLine();
    record.comment.kind = subCode;
    // A comment of one program line is far shorter than the field; a longer
    // text from elsewhere is cut, never overrun.
    const std::size_t n = std::min (text.size(), static_cast<std::size_t> (MotionCmd::commentTextSize - 1));
    std::memcpy (record.comment.text, text.data(), n);
    record.comment.text[n] = 0;
    host.FeatureEmit (record);
}

int BlockFeaturesCls::execArray (FeatureHostCls& host, const std::string& argument)
{
    const std::vector<std::string> fields = ArrayFields (argument);
    int64_t base = 0;
    for (std::size_t k = 0; k < fields.size(); ++k)
    {
        double v = 0.0;
        if (! Corvantix::ParseDouble (fields[k], v))
            return host.FeatureErrorSite().Report ("ExecCode", "Invalid argument for '%s'", "(array)");

        if (k == 0)
        {
            base = ArrayBase (v);
            continue;
        }
        if (base < 1)
            continue;

        Corvantix::NameValueCls& table = TableFor (host, base);
        SetNumbered (table, base, static_cast<double> (k));
        SetNumbered (table, base + static_cast<int64_t> (k), std::round (v));
    }
    return 0;
}

void BlockFeaturesCls::execCharArray (FeatureHostCls& host, const std::string& argument)
{
    const std::size_t comma = argument.find (',');
    double v = 0.0;
    const int64_t base = Corvantix::ParseDouble (argument.substr (0, comma), v) ? ArrayBase (v) : 0;
    if (base < 1 || comma == std::string::npos)
        return;

    // Only the first two fields count: the text ends at the next comma.
    const std::size_t next = argument.find (',', comma + 1);
    const std::string text = argument.substr (comma + 1, next == std::string::npos ? std::string::npos
                                                                                   : next - comma - 1);
    Corvantix::NameValueCls& table = TableFor (host, base);
    const std::vector<int> codes = DecodeCharacters (text);
    for (std::size_t k = 0; k < codes.size(); ++k)
    {
        SetNumbered (table, base, static_cast<double> (k + 1));
        SetNumbered (table, base + static_cast<int64_t> (k + 1), codes[k]);
    }
}

void BlockFeaturesCls::execCrc16 (FeatureHostCls& host, const std::string& argument)
{
    double v = 0.0;
    if (! Corvantix::ParseDouble (argument, v))
        return;
    const int64_t base = ArrayBase (v);
    if (base < 1)
        return;

    Corvantix::NameValueCls& table = TableFor (host, base);
    const double countValue = std::round (GetNumbered (table, base));
    if (! (countValue >= 1.0 && countValue <= 4096.0))
        return;
    const auto count = static_cast<int64_t> (countValue);

    uint16_t crc = 0;
    Corvantix::Crc16Init (crc);
    for (int64_t i = 1; i <= count; ++i)
        Corvantix::Crc16Update (crc, ByteOf (GetNumbered (table, base + i)));

    SetNumbered (table, base, static_cast<double> (count + 2));
    SetNumbered (table, base + count + 1, crc & 0xFF);
    SetNumbered (table, base + count + 2, crc >> 8);
}

void BlockFeaturesCls::execDialogShow (FeatureHostCls& host)
{
    if (Dialog.GetTitle().empty())
        Dialog.SetTitle (ProgramName);

    if (host.FeatureHasCmdSink())
    {
        queueComment (host, commentDialogShow, {});
        return;
    }

    HostParameterAccess access (host);
    Dialog.ApplySimulationDefaults (access);
}

} // namespace Interpreter
