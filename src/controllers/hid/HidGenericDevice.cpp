/*
 * Turns input reports into evaluator variables and builds output reports from variables or command
 * arguments. One pass of UpdateWithCommands sends the queued commands, reads and decodes a report,
 * runs the read expressions and then sends the periodic commands that are due, so these see the
 * values just read. The commands of a device build their reports in its one write buffer, and
 * devices given the same HidGenericShared share its clock and last report time. Open runs Close,
 * which empties the read items and commands, so these are added after it.
 */
#include "controllers/hid/HidGenericDevice.h"

#include "core/Clock.h"
#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "expression/Evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
struct TypeName
{
    const char* name;
    HidValueType type;
};

constexpr TypeName typeNames[] = {
    { "S1", HidValueType::S1 }, { "S2", HidValueType::S2 }, { "S4", HidValueType::S4 },
    { "U1", HidValueType::U1 }, { "U2", HidValueType::U2 }, { "U4", HidValueType::U4 },
    { "FLT", HidValueType::FLT }, { "DBL", HidValueType::DBL },
};

// Copied with memcpy because an item may start at any byte, where a cast pointer could be
// misaligned.
template <typename T>
T readLittleEndian (const uint8_t* bytes)
{
    T value;
    std::memcpy (&value, bytes, sizeof (T));   // the program runs on little-endian machines only
    return value;
}

template <typename T>
void writeLittleEndian (uint8_t* bytes, T value)
{
    std::memcpy (bytes, &value, sizeof (T));
}

/** Truncation toward zero into the 32-bit range; NaN gives 0. */
int32_t toSigned32 (double v)
{
    if (std::isnan (v))
        return 0;
    // The limits are tested before the cast, since converting an out-of-range double to an integer
    // is undefined.
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return (int32_t) v;
}

// The unsigned counterpart: negative values and NaN give 0, so -5 becomes 0 and 5e9 becomes
// 4294967295.
uint32_t toUnsigned32 (double v)
{
    if (std::isnan (v) || v <= 0.0)
        return 0;
    if (v >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return (uint32_t) v;
}

double decodeValue (const uint8_t* bytes, HidValueType type)
{
    switch (type)
    {
        case HidValueType::S1: return (double) (int8_t) bytes[0];
        case HidValueType::S2: return (double) readLittleEndian<int16_t> (bytes);
        case HidValueType::S4: return (double) readLittleEndian<int32_t> (bytes);
        case HidValueType::U1: return (double) bytes[0];
        case HidValueType::U2: return (double) readLittleEndian<uint16_t> (bytes);
        case HidValueType::U4: return (double) readLittleEndian<uint32_t> (bytes);
        case HidValueType::FLT: return (double) readLittleEndian<float> (bytes);
        case HidValueType::DBL: return readLittleEndian<double> (bytes);
        case HidValueType::unknown: break;
    }
    return 0.0;
}

// Only the 32-bit types saturate; the narrower ones keep the low bits of the 32-bit result. As S1,
// 300 is written as 44 and -1 as 0xFF; as U2, 70000 is written as 4464.
void encodeValue (uint8_t* bytes, HidValueType type, double v)
{
    switch (type)
    {
        case HidValueType::S1: bytes[0] = (uint8_t) toSigned32 (v); break;
        case HidValueType::S2: writeLittleEndian<uint16_t> (bytes, (uint16_t) toSigned32 (v)); break;
        case HidValueType::S4: writeLittleEndian<int32_t> (bytes, toSigned32 (v)); break;
        case HidValueType::U1: bytes[0] = (uint8_t) toUnsigned32 (v); break;
        case HidValueType::U2: writeLittleEndian<uint16_t> (bytes, (uint16_t) toUnsigned32 (v)); break;
        case HidValueType::U4: writeLittleEndian<uint32_t> (bytes, toUnsigned32 (v)); break;
        case HidValueType::FLT: writeLittleEndian<float> (bytes, (float) v); break;
        case HidValueType::DBL: writeLittleEndian<double> (bytes, v); break;
        case HidValueType::unknown: break;
    }
}

/** "#N" with 1 <= N <= count: N, else 0 (the item writes nothing). */
int argumentNumber (const std::string& name, std::size_t count)
{
    // The name must hold at least its "#", or substr would throw; the caller has tested that.
    int n = 0;
    if (! Corvantix::ParseInt (name.substr (1), n) || n < 1 || (std::size_t) n > count)
        return 0;
    return n;
}
}

HidValueType HidValueTypeFromName (const std::string& upperCaseName)
{
    for (const TypeName& t : typeNames)
        if (upperCaseName == t.name)
            return t.type;
    return HidValueType::unknown;
}

// The size 0 of unknown is what makes Write and DecodeReport skip such an item.
int HidValueTypeSize (HidValueType type) noexcept
{
    switch (type)
    {
        case HidValueType::S1: case HidValueType::U1: return 1;
        case HidValueType::S2: case HidValueType::U2: return 2;
        case HidValueType::S4: case HidValueType::U4: case HidValueType::FLT: return 4;
        case HidValueType::DBL: return 8;
        case HidValueType::unknown: break;
    }
    return 0;
}

//==============================================================================
HidGenericDevice::HidDeviceCommandCls::HidDeviceCommandCls (const std::string& n) : name (n) {}

void HidGenericDevice::HidDeviceCommandCls::SetWriteSize (int32_t size)
{
    writeSize = std::clamp<int32_t> (size, 0, bufferSize);
}

void HidGenericDevice::HidDeviceCommandCls::AddExpression (const std::string& text)
{
    if (! text.empty())
        expressions.AddText (text);
}

void HidGenericDevice::HidDeviceCommandCls::AddWriteItem (const std::string& itemName, int32_t position,
                                                          HidValueType type)
{
    writeItems.push_back ({ itemName, -1, position, type });
}

int HidGenericDevice::HidDeviceCommandCls::Write (HidGenericDevice& device, const std::vector<double>& arguments)
{
    // Returning before lastWriteTime is set leaves a periodic command due, so its expressions run
    // again on the next pass while its condition holds.
    if (writeSize <= 0)
        return 0;

    uint8_t* buffer = device.writeBuffer;
    buffer[0] = (uint8_t) reportId;
    // This is the byte of write position 0: an item placed there is written later and replaces the
    // command id.
    if (commandId > 0)
        buffer[1] = (uint8_t) commandId;

    // Without an evaluator even the "#N" items are left out, but the report is still sent.
    if (device.evaluator != nullptr)
    {
        for (const HidValueItem& item : writeItems)
        {
            const int size = HidValueTypeSize (item.type);
            // Data bytes start after the report id: 64 of them.
            if (item.position < 0 || size == 0 || item.position > bufferSize - 1 - size)
                continue;

            // A variable the evaluator does not know is sent as NaN in FLT and DBL and as 0 in the
            // integer types.
            double value = std::numeric_limits<double>::quiet_NaN();
            if (! item.name.empty() && item.name[0] == '#')
            {
                const int n = argumentNumber (item.name, arguments.size());
                if (n == 0)
                    continue;
                value = arguments[(std::size_t) n - 1];
            }
            else if (! device.evaluator->GetSymbolValue (item.name, value))
            {
                value = std::numeric_limits<double>::quiet_NaN();
            }
            // Write positions count from the byte after the report id: a DBL at the highest
            // position, 56, fills bytes 57 to 64.
            encodeValue (buffer + 1 + item.position, item.type, value);
        }
    }

    // Set before the outcome is known, so a failed write also waits a full period before the next
    // attempt. A queued write restarts the period of its command in the same way.
    lastWriteTime = device.shared.now();
    if (device.input == nullptr)
        return -1;
    return device.input->Write (buffer, writeSize);
}

//==============================================================================
HidGenericDevice::HidGenericDevice (HidBackend& b, HidGenericShared& s) : HidDeviceCls (b), shared (s)
{
    // A clock already set, as by a test, is kept.
    if (! shared.now)
        shared.now = [] { return Corvantix::GetTimeSeconds(); };
}

HidGenericDevice::~HidGenericDevice() = default;

// Expressions, the default command and the periods survive a Close; pointers from FindCommand do
// not.
void HidGenericDevice::Close()
{
    HidDeviceCls::Close();
    readItems.clear();
    commands.clear();
}

void HidGenericDevice::SetReadSize (int32_t size)
{
    readSize = std::clamp<int32_t> (size, 0, bufferSize);
}

void HidGenericDevice::AddReadItem (const std::string& itemName, int32_t reportId, int32_t position,
                                    HidValueType type)
{
    readItems.push_back ({ itemName, reportId, position, type });
}

void HidGenericDevice::AddExpression (const std::string& text, bool readSide)
{
    if (text.empty())
        return;
    (readSide ? readExpressions : writeExpressions).AddText (text);
}

HidGenericDevice::HidDeviceCommandCls& HidGenericDevice::AddCommand (std::unique_ptr<HidDeviceCommandCls> command)
{
    // The name is copied into the map as the key before the command is moved. The command must not
    // be null, and one replaced here is destroyed, which ends earlier references to it.
    std::unique_ptr<HidDeviceCommandCls>& slot = commands[command->GetName()];
    slot = std::move (command);
    return *slot;
}

HidGenericDevice::HidDeviceCommandCls* HidGenericDevice::FindCommand (const std::string& commandName)
{
    const auto found = commands.find (commandName);
    return found != commands.end() ? found->second.get() : nullptr;
}

// The results are dropped: the texts matter for what they do to the evaluator's variables. Without
// an evaluator the list stays whole.
void HidGenericDevice::RunExpressions (Corvantix::StringList& list)
{
    if (evaluator == nullptr)
        return;
    for (int i = 0; i < list.GetCount();)
    {
        double value = 0.0;
        if (evaluator->Evaluate (list.GetAtRef (i), value))
            ++i;
        else
            list.RemoveAt (i);
    }
}

void HidGenericDevice::DecodeReport()
{
    if (evaluator == nullptr)
        return;
    for (const HidValueItem& item : readItems)
    {
        // A report id of 0 or less takes the item from every report.
        if (item.reportId > 0 && item.reportId != readBuffer[0])
            continue;
        const int size = HidValueTypeSize (item.type);
        // Read positions count from byte 0 of the buffer, unlike write positions: a DBL may start
        // at 57 at most.
        if (item.position < 0 || size == 0 || item.position > bufferSize - size)
            continue;
        // zeroReadVariables uses the same test, so that both reach the same variable.
        const bool named = ! item.name.empty() && item.name[0] == '_';
        evaluator->SetSymbolValue (item.name, named, decodeValue (readBuffer + item.position, item.type));
    }
}

void HidGenericDevice::zeroReadVariables()
{
    if (evaluator == nullptr)
        return;
    for (const HidValueItem& item : readItems)
        evaluator->SetSymbolValue (item.name, ! item.name.empty() && item.name[0] == '_', 0.0);
}

// Takes "name,number,number": with "Lamp,1,3", "#1" is 1 and "#2" is 3. A piece that is not a
// number is left out, and the later ones move down by one.
void HidGenericDevice::queuedCommand (const std::string& text)
{
    std::vector<std::string> pieces;
    Corvantix::StrSplit (text, ',', pieces, false);
    if (pieces.empty())
        return;
    HidDeviceCommandCls* command = FindCommand (Corvantix::StrTrimCopy (pieces[0]));
    if (command == nullptr)
        return;

    std::vector<double> arguments;
    for (std::size_t i = 1; i < pieces.size(); ++i)
    {
        double v = 0.0;
        if (Corvantix::ParseDouble (pieces[i], v))
            arguments.push_back (v);
    }
    // Run first, so that the write items send the values these expressions set.
    RunExpressions (command->expressions);
    command->Write (*this, arguments);
}

void HidGenericDevice::runPeriodicCommands (double now)
{
    for (auto& entry : commands)
    {
        HidDeviceCommandCls& c = *entry.second;
        // With a period of 0.5 s and a last write at 10.0, the command is not due at 10.5 but is
        // at 10.6.
        if (c.execTime <= 0.0 || now - c.lastWriteTime <= c.execTime)
            continue;
        double value = 0.0;
        if (c.condition.empty() || evaluator == nullptr || ! evaluator->Evaluate (c.condition, value))
        {
            // A missing or failing condition ends the periodic execution until SetExecTime is
            // called again; queued texts still send the command.
            c.execTime = 0.0;
            continue;
        }
        // At 0 or below lastWriteTime stays, so the condition is tested on each pass and the write
        // follows as soon as it turns positive.
        if (value > 0.0)
        {
            RunExpressions (c.expressions);
            c.Write (*this, {});
        }
    }

    // The default command is kept outside the table and follows writeTime and writeExpressions,
    // not its own period, condition or expressions.
    if (writeTime > 0.0 && now - defaultCommand.lastWriteTime > writeTime)
    {
        RunExpressions (writeExpressions);
        defaultCommand.Write (*this, {});
    }
}

int HidGenericDevice::Update (int timeoutMs)
{
    std::vector<std::string> none;
    return UpdateWithCommands (timeoutMs, none);
}

int HidGenericDevice::UpdateWithCommands (int timeoutMs, std::vector<std::string>& queued)
{
    // Taken once, before the read, which may wait up to timeoutMs.
    double now = shared.now();
    if (! shared.started)
    {
        // The silence is measured from the first pass of any device, not from time 0, which would
        // zero the variables at once.
        shared.started = true;
        shared.lastReportTime = now;
    }

    for (const std::string& text : queued)
        queuedCommand (text);

    const int result = ReadReport (readSize, timeoutMs);
    if (result > 0)
    {
        shared.lastReportTime = now;
        DecodeReport();
        RunExpressions (readExpressions);
    }
    else if (now - shared.lastReportTime > 1.0)
    {
        // Reached on a read error as well as on no report, and repeated on each pass until some
        // device receives a report.
        zeroReadVariables();
    }

    runPeriodicCommands (now);
    return result;
}
