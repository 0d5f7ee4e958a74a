// The HB04B pendant's display: the screens of the wheel modes and the frame
// of nine feature reports that carries them.

#include "controllers/hid/HidMpg_HB04B.h"

#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int frameBytes = 63;          // payload bytes 0 to 62
constexpr int reportPayload = 7;
constexpr int reportCount = 9;
constexpr int displayReportId = 6;
// Each field starts where the one before it ends: 3 + 11 = 14, 14 + 16 = 30, 30 + 16 = 46. The
// last one stops before payload byte 62, which belongs to no line.
constexpr int lineFieldStart[4] = { 3, 14, 30, 46 };
constexpr int lineFieldSize[4] = { 11, 16, 16, 16 };

std::string percentLine (const char* label, double factor)
{
    // A factor of 1.0 shows as 100.0%.
    return std::string (label) + HidMpg_HB04B::FormatNumber (factor * 100.0, 1) + "%";
}
}

// Splits the value into its whole part and a rounded fraction and joins them as text. Sign and
// whole part are right-aligned in 5 characters so that the decimal points line up.
std::string HidMpg_HB04B::FormatNumber (double value, int decimals)
{
    decimals = std::clamp (decimals, 0, 9);
    // Beyond what the 16 characters of a line can show, and not a number: dashes.
    if (! std::isfinite (value) || std::fabs (value) >= 1e15)
        return "  ---." + std::string ((std::size_t) decimals, '-');

    double wholePart = 0.0;
    const double fraction = std::modf (value, &wholePart);
    long long whole = (long long) std::fabs (wholePart);
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    long long digits = (long long) std::round (std::fabs (fraction) * (double) scale);
    // Rounding can fill the fraction up: 0.996 with 2 decimals gives 100 against a scale of 100,
    // so one is carried and the result reads 1.00 instead of 0.100.
    if (digits >= scale)
    {
        whole += 1;
        digits -= scale;
    }

    // The sign comes from the value because the whole part has lost it; -0.5 would otherwise read
    // 0.5.
    std::string head = (value < 0.0 ? "-" : "") + std::to_string (whole);
    if (head.size() < 5)
        head.insert (0, 5 - head.size(), ' ');
    std::string tail = std::to_string (digits);
    // Without the leading zeros 1.05 would read 1.5, since its digits are just 5.
    if ((int) tail.size() < decimals)
        tail.insert (0, (std::size_t) decimals - tail.size(), '0');
    return head + "." + tail;
}

void HidMpg_HB04B::ComposeScreen (std::string lines[4])
{
    const int d = std::clamp ((int) settings.uiPositionNoOfDecimals, 1, 4);
    const bool inch = settings.units == 1;
    // The cases fill only the lines they need; the cleared rest goes out as blanks.
    for (int i = 0; i < 4; ++i)
        lines[i].clear();

    switch (wheelMode)
    {
        case wheelJog:
        {
            lines[0] = coordinateToggle ? "Machine" : "Work";
            const POSITION p = coordinateToggle ? host.GetMotorUnitsPosition() : host.GetWorkUnitsPosition();
            static constexpr const char* prefixes[3][3] = { { "X:", "Y:", "Z:" }, { "A:", "B:", "C:" },
                                                            { "U:", "V:", "W:" } };
            const int bank = std::clamp ((int) axisBank, 0, 2);
            for (int i = 0; i < 3; ++i)
                lines[i + 1] = std::string (prefixes[bank][i]) + FormatNumber (p.Get (bank * 3 + i), d);
            break;
        }
        case wheelSpeedOverride:
        {
            // Times 60 turns a rate per second into one per minute, and dividing by 25.4 turns
            // millimetres into inches: 25.4 becomes 60.
            const double speed = host.GetSpeed() * 60.0 / (inch ? 25.4 : 1.0);
            lines[0] = "Speed";
            lines[1] = "Spd: " + FormatNumber (speed, d - 1);
            // Target 0 marks both overrides, 1 the feed and 2 the traverse, matching what
            // speedOverrideWheel changes.
            lines[2] = (overrideTarget != 2 ? ">" : " ") + percentLine ("FOvr: ", settings.speedFeedOverride);
            lines[3] = (overrideTarget != 1 ? ">" : " ") + percentLine ("ROvr: ", settings.speedTraverseOverride);
            break;
        }
        case wheelSpindleOverride:
            lines[0] = "Spindle";
            lines[1] = "RPM: " + FormatNumber (host.GetSpindle(), d - 1);
            lines[2] = percentLine (">Ovrd: ", settings.speedSpindleOverride);
            break;
        case wheelInfo:
        {
            const int s = stepSelector;
            // Selector 0 stands for an unknown position; without this check it would index the
            // settings arrays at -1.
            const bool valid = s >= 1 && s <= 5;
            const bool step = valid && settings.ioMPGModeStep[s - 1] != 0;
            const double speed = valid ? settings.ioMPGModeSpeed[s - 1] * 60.0 / (inch ? 25.4 : 1.0) : 0.0;
            const double round = valid ? settings.ioMPGModeRound[s - 1] : 0.0;
            lines[0] = "Info";
            lines[1] = std::string ("Step:  ") + (step ? "True" : "False");
            lines[2] = "Speed: " + FormatNumber (speed, d) + "%";
            lines[3] = "Round: " + FormatNumber (round, d) + "%";
            break;
        }
        default:
            lines[2] = "   Corvantix";
            break;
    }
}

bool HidMpg_HB04B::UpdateDisplay()
{
    std::string lines[4];
    ComposeScreen (lines);
    return SendDisplay (lines[0], lines[1], lines[2], lines[3]);
}

bool HidMpg_HB04B::sendFeature (const uint8_t* report, int size)
{
    // With a single role filled, Create leaves output null, and the display reports go out through
    // input.
    HidHandle* target = output != nullptr ? output.get() : input.get();
    return target != nullptr && target->SendFeatureReport (report, size) == size;
}

bool HidMpg_HB04B::SendDisplay (const std::string& line1, const std::string& line2, const std::string& line3,
                                const std::string& line4)
{
    uint8_t payload[reportCount * reportPayload] {};
    payload[0] = 0xFE;
    payload[1] = 0xFD;
    payload[2] = 0x0C;
    const std::string* lines[4] = { &line1, &line2, &line3, &line4 };
    for (int i = 0; i < 4; ++i)
    {
        uint8_t* field = payload + lineFieldStart[i];
        // Spaces pad a short text to the end of its field; a longer one is cut there and cannot
        // run into the next line.
        std::memset (field, ' ', (std::size_t) lineFieldSize[i]);
        std::memcpy (field, lines[i]->data(), std::min<std::size_t> (lines[i]->size(), (std::size_t) lineFieldSize[i]));
    }
    static_assert (frameBytes <= reportCount * reportPayload, "the frame fits into the reports");

    for (int r = 0; r < reportCount; ++r)
    {
        // A report is the id and 7 payload bytes: report 0 carries payload bytes 0 to 6, report 8
        // bytes 56 to 62.
        uint8_t report[1 + reportPayload] = { (uint8_t) displayReportId };
        std::memcpy (report + 1, payload + r * reportPayload, reportPayload);
        // The first report that fails ends the frame; the rest are not sent.
        if (! sendFeature (report, (int) sizeof (report)))
            return false;
    }
    return true;
}
