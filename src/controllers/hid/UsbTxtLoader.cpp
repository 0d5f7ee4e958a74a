/*
 * Parses a line-based description of HID devices and keeps a little state between lines. Load
 * trims each line and passes it to line, which splits it at the colons outside quotes and sends a
 * hid line to hidLine and other known keys to key. What a line does depends on those before it:
 * device is the section's device or null, command is the command being filled or null, and
 * readSide tells whether a read or a write key came last. The order of lines in the text therefore
 * matters.
 */
#include "controllers/hid/UsbTxtLoader.h"
#include "core/TextEncoding.h"

#include "core/AppServices.h"
#include "core/StringUtils.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

namespace
{
/** Pieces of the text between separators that stand outside double quotes;
    the quotes stay in the pieces. */
std::vector<std::string> splitOutsideQuotes (const std::string& text, char separator)
{
    // Starting with one empty piece keeps pieces.back() valid and gives an empty text one empty
    // piece. Two separators in a row leave an empty piece between them, and a quote that is never
    // closed keeps the rest of the text together.
    std::vector<std::string> pieces (1);
    bool quoted = false;
    for (char c : text)
    {
        if (c == '"')
            quoted = ! quoted;
        // Split at a comma, the text "a,b",3 gives the two pieces "a,b" (still quoted) and 3.
        if (c == separator && ! quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// Drops a trailing remark. With no semicolon, find gives npos and substr returns the whole text.
std::string upToSemicolon (const std::string& text)
{
    return text.substr (0, text.find (';'));
}

/** A leading sign and decimal digits, saturating; anything else ends the
    number, and no digits give 0. */
int32_t decimalInteger (const std::string& text)
{
    const std::string t = Corvantix::StrTrimCopy (text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    // The cap is one above INT_MAX so that INT_MIN can still be reached after the sign is applied:
    // "-99999999999" stops at 2147483648 and becomes -2147483648, while the same digits without
    // the sign are clamped to 2147483647. Capping at each digit also keeps v * 10 far from
    // overflowing a long long.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = std::min<long long> (v * 10 + (t[i] - '0'), (long long) INT_MAX + 1);
    v = negative ? -v : v;
    return (int32_t) std::clamp<long long> (v, INT_MIN, INT_MAX);
}

int32_t numberValue (const std::string& value)
{
    return decimalInteger (upToSemicolon (value));
}

// The remark goes first, then the spaces, then the quotes, so that the quotes stand at the ends
// when they are stripped. Spaces inside the quotes stay part of the name.
std::string nameValue (const std::string& value)
{
    return Corvantix::StrTrimAnyCopy (Corvantix::StrTrimCopy (upToSemicolon (value)), "\"");
}

/** The whole value, spaces and double quotes removed from both ends. */
std::string expressionValue (const std::string& value)
{
    return Corvantix::StrTrimAnyCopy (value, " \"");
}

// Takes hexadecimal after "0x" and decimal otherwise, so "0x10" gives 16 and "10" gives 10. The
// cast keeps the low 16 bits, and text without digits gives 0.
uint16_t deviceId (const std::string& text)
{
    const std::string t = Corvantix::StrTrimCopy (text);
    if (Corvantix::StrStartsWith (t, "0x"))
        return (uint16_t) std::strtoul (t.c_str() + 2, nullptr, 16);
    return (uint16_t) decimalInteger (t);
}

// A missing part and a name that is not recognised both end as a type the callers test against
// unknown. The name is looked up in upper case, so its case in the text does not matter.
HidValueType typeOf (const std::vector<std::string>& parts, std::size_t index)
{
    if (index >= parts.size())
        return HidValueType::unknown;
    return HidValueTypeFromName (Corvantix::StrToUpperCopy (Corvantix::StrTrimCopy (upToSemicolon (parts[index]))));
}

bool startsWith (const std::string& text, const char* prefix)
{
    return Corvantix::StrStartsWith (text, prefix);
}

/** Keys match by their beginning, tried in this order ("readsize" before
    "read", "exectime" before "exec"). */
constexpr const char* keyNames[] = { "hid", "name", "cmd", "readsize", "read", "writetime", "writereportid",
                                     "writecmdid", "writesize", "write", "expr", "exectime", "exec" };
}

// The cast relies on keyNames standing in the same order as the Key enumerators: index 3 is
// "readsize" and Key::readsize is 3. A new key has to be added at the same place in both.
UsbTxtLoader::Key UsbTxtLoader::keyOf (const std::string& token)
{
    for (std::size_t i = 0; i < std::size (keyNames); ++i)
        if (startsWith (token, keyNames[i]))
            return (Key) i;
    return Key::none;
}

UsbTxtLoader::UsbTxtLoader (HidBackend& b, HidGenericShared& s, Corvantix::ExpressionUtils::Evaluator* e,
                            std::vector<std::unique_ptr<HidDeviceCls>>& d)
    : backend (b), shared (s), evaluator (e), devices (d)
{
}

void UsbTxtLoader::Load (const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string text = Corvantix::StrTrimCopy (lines[i]);
        // A line that begins with "exit" ends the reading; the lines after it are not looked at.
        if (startsWith (text, "exit"))
            return;
        line (text, (int) i + 1);
    }
}

void UsbTxtLoader::bad (int lineNumber, const std::string& why)
{
    Corvantix::GetAppServices().LogAddLine ("Usb.txt line " + juce::String (lineNumber) + " skipped: "
                                                + Corvantix::ExternalUtf8ToJuceString (why),
                                            true);
}

void UsbTxtLoader::line (const std::string& text, int lineNumber)
{
    // Tested before the split because a bare cmdend has no colon and would be logged as a line
    // without key and value. It would also match "cmd" by its beginning.
    if (startsWith (text, "cmdend"))
    {
        if (device != nullptr)
            command = nullptr;
        return;
    }
    if (text.empty() || text[0] == ';')
        return;

    // Just the first two pieces are used, so text after a second colon is dropped. An expression
    // that contains a colon must stand in double quotes, which expressionValue later strips from
    // its ends.
    const std::vector<std::string> tokens = splitOutsideQuotes (text, ':');
    if (tokens.size() < 2 || tokens[0].empty())
    {
        bad (lineNumber, "no key and value");
        return;
    }
    const std::string& key = tokens[0];
    const std::string& value = tokens[1];

    // Handled before the test for a device, since a hid line is what ends a skipped section and
    // starts the next one.
    if (keyOf (key) == Key::hid)
    {
        hidLine (text, value);
        return;
    }
    // A section whose device did not open (or is open already) is skipped whole.
    if (device == nullptr)
        return;

    const Key k = keyOf (key);
    if (k == Key::none)
        bad (lineNumber, "unknown key '" + key + "'");
    else
        this->key (k, value, lineNumber);
}

void UsbTxtLoader::hidLine (const std::string& text, const std::string& value)
{
    // The command belongs to the previous section's device, so a new hid line closes it even
    // without a cmdend.
    command = nullptr;

    // The description comes from the whole line, not from value, so it may contain colons. It is
    // used in the message about a failed connection.
    const std::size_t semicolon = text.find (';');
    const std::string description = semicolon == std::string::npos
                                        ? std::string()
                                        : Corvantix::StrTrimCopy (text.substr (semicolon + 1));
    const std::vector<std::string> parts = splitOutsideQuotes (upToSemicolon (value), ',');
    if (parts.size() != 2 && parts.size() != 3)
        return;

    const uint16_t vendor = deviceId (parts[0]);
    const uint16_t product = deviceId (parts[1]);
    const int32_t position = parts.size() == 3 ? std::max (0, decimalInteger (parts[2])) : 0;

    // From here until a device opens, device stays null, which makes line skip the section's keys
    // on each early return below.
    device = nullptr;
    // Position 0 stands for no particular interface: any open device with the same two ids then
    // counts as already open. With another position, just that interface does.
    for (const std::unique_ptr<HidDeviceCls>& d : devices)
        if (d->IsOpen() && d->GetVendorId() == vendor && d->GetProductId() == product
            && (position == 0 || d->GetInterfacePosition() == position))
            return;

    auto created = std::make_unique<HidGenericDevice> (backend, shared);
    if (! created->Open (vendor, product, position))
    {
        const juce::String tail = description.empty() ? juce::String()
                                                      : ", " + Corvantix::ExternalUtf8ToJuceString (description);
        Corvantix::GetAppServices().LogAddLine (juce::String::formatted ("|!|b|iHID Connection Failed: VID:0x%04x, PID:0x%04x",
                                                                         (unsigned) vendor, (unsigned) product)
                                                    + tail,
                                                true);
        return;
    }
    created->SetEvaluator (evaluator);
    // The raw pointer stays valid after the move and when the list grows, because the list holds
    // pointers and the device object itself does not move.
    device = created.get();
    devices.push_back (std::move (created));
}

// Needs a non-null device when no command is open; line guarantees that by returning before it
// calls key.
HidGenericDevice::HidDeviceCommandCls& UsbTxtLoader::writeTarget()
{
    // Outside a command the write keys set up the device's default command.
    return command != nullptr ? *command : device->GetDefaultCommand();
}

void UsbTxtLoader::key (Key k, const std::string& value, int lineNumber)
{
    switch (k)
    {
        case Key::name:
            if (command == nullptr)
                device->SetName (nameValue (value));
            break;
        case Key::cmd:
            // A second cmd simply replaces the open one, so cmdend is needed just to get back to
            // device-level keys. The device keeps the object, and command refers to it until the
            // next cmd, cmdend or hid line.
            command = &device->AddCommand (std::make_unique<HidGenericDevice::HidDeviceCommandCls> (nameValue (value)));
            break;
        case Key::readsize:
            // readSide follows the last read or write key, so an expr outside a command joins the
            // side whose keys stand above it.
            readSide = true;
            if (command == nullptr)
                device->SetReadSize (numberValue (value));
            break;
        case Key::read:
            readSide = true;
            if (command == nullptr)
                readItem (value, lineNumber);
            break;
        case Key::writetime:
            readSide = false;
            if (command == nullptr)
                device->SetWriteTime (numberValue (value));
            break;
        case Key::writereportid:
            readSide = false;
            writeTarget().SetReportId (numberValue (value));
            break;
        case Key::writecmdid:
            readSide = false;
            writeTarget().SetCommandId (numberValue (value));
            break;
        case Key::writesize:
            readSide = false;
            writeTarget().SetWriteSize (numberValue (value));
            break;
        case Key::write:
            readSide = false;
            writeItem (value, lineNumber);
            break;
        case Key::expr:
            // Inside a command the expression goes to that command and readSide plays no part.
            if (command != nullptr)
                command->AddExpression (expressionValue (value));
            else
                device->AddExpression (expressionValue (value), readSide);
            break;
        case Key::exectime:
            if (command != nullptr)
                command->SetExecTime (numberValue (value));
            break;
        case Key::exec:
            if (command != nullptr)
                command->SetCondition (expressionValue (value));
            break;
        case Key::hid:
        case Key::none:
            break;
    }
}

void UsbTxtLoader::readItem (const std::string& value, int lineNumber)
{
    const std::vector<std::string> parts = splitOutsideQuotes (value, ',');
    if (parts.size() < 3)
    {
        bad (lineNumber, "a read needs a name, a report id and a position");
        return;
    }
    const HidValueType type = typeOf (parts, 3);
    // The item is added all the same with its unknown type; the message is the visible sign that
    // it has no effect.
    if (type == HidValueType::unknown)
        bad (lineNumber, "no known value type: the value is never read");
    device->AddReadItem (nameValue (parts[0]), decimalInteger (parts[1]), decimalInteger (parts[2]), type);
}

void UsbTxtLoader::writeItem (const std::string& value, int lineNumber)
{
    const std::vector<std::string> parts = splitOutsideQuotes (value, ',');
    if (parts.size() < 2)
    {
        bad (lineNumber, "a write needs a name and a position");
        return;
    }
    // The type is the third part here and the fourth in readItem, since a write carries no report
    // id of its own: that is set by writereportid.
    const HidValueType type = typeOf (parts, 2);
    if (type == HidValueType::unknown)
        bad (lineNumber, "no known value type: the value is never written");
    writeTarget().AddWriteItem (nameValue (parts[0]), decimalInteger (parts[1]), type);
}
