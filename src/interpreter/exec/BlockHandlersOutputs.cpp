/*  Outputs, input wait and bus commands (M59, M62 to M66).

    Each handler checks its ranges in every run and emits its record only while
    a command sink is attached; the modal output mask and PWM values change
    only with the record, so that a simulation leaves them as the machine has
    them. Bus data come either from the Q word (packed by the rules of the
    port) or from a run of numbered parameters, one byte each. */

#include "interpreter/exec/BlockHandlersCls.h"

#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Interpreter
{

namespace
{
    constexpr int maxData = MotionCmd::busDataSize;
    constexpr const char* rangeMessage = "Value %s must be beween %d and %d";
    constexpr const char* sizeMessage = "Maximum data size is 480";

    /** A word value rounded to the nearest integer, halves away from zero, held
        in the 32-bit range (NaN gives 0). */
    int RoundWord (double v)
    {
        if (! (v == v))
            return 0;
        const double r = std::round (v);
        if (r >= 2147483647.0)
            return 2147483647;
        if (r <= -2147483648.0)
            return -2147483647 - 1;
        return (int) r;
    }

    /** The same, saturated to unsigned 32 bits (negative and NaN give 0). */
    uint32_t RoundUnsigned (double v)
    {
        if (! (v > 0.0))
            return 0;
        const double r = std::round (v);
        return r >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t) r;
    }

    /** A start word that rounds to an int (NaN counts as 0, as RoundWord
        gives) and leaves the last parameter of the run within the int range. */
    bool ParameterRun (double startWord, int count, int& start)
    {
        const double r = std::round (startWord);
        if (! std::isnan (r) && ! (r >= -2147483648.0 && r <= 2147483647.0))
            return false;
        start = RoundWord (startWord);
        return count <= 0 || (long long) start + (count - 1) <= 2147483647LL;
    }

    /** The start of a refused run: "%d" of the rounded word, or its value
        without decimals when it is no int (no decimal point, whatever the
        locale). */
    std::string StartText (double startWord)
    {
        char text[48];
        const double r = std::round (startWord);
        if (std::isnan (r) || (r >= -2147483648.0 && r <= 2147483647.0))
            std::snprintf (text, sizeof (text), "%d", RoundWord (startWord));
        else if (std::fabs (r) < 1e30)
            std::snprintf (text, sizeof (text), "%.0f", r);
        else
            std::snprintf (text, sizeof (text), "%s", r < 0 ? "-INF" : "INF");
        return text;
    }

    /** Serial and I2C values: as few bytes as the value needs (never 0),
        least significant first. */
    int PackLittleEndian (uint32_t value, uint8_t* data)
    {
        for (int i = 0; i < 4; ++i)
            data[i] = (uint8_t) (value >> (8 * i));
        if (value > 16777215u)
            return 4;
        if (value > 65535u)
            return 3;
        return value < 256u ? 1 : 2;
    }
}

uint8_t BlockHandlersCls::ParameterByte (int n)
{
    return (uint8_t) (RoundUnsigned (n >= 0 ? HandlerNumberedParameter (n) : std::nan ("")) & 0xFFu);
}

void BlockHandlersCls::fillParameterBytes (uint8_t* data, int count, int start)
{
    for (int i = 0; i < count; ++i)
        data[i] = ParameterByte (start + i);
}

int BlockHandlersCls::busRecord (int type, int channel, int arg, int dataLen, int replyTag, int replyLen,
                                 MotionCmd::Data& record)
{
    newRecord (record, type);
    record.bus.channel = channel;
    record.bus.arg = arg;
    record.bus.dataLen = dataLen;
    record.bus.replyTag = replyTag;
    record.bus.replyLen = replyLen;
    return 0;
}

//==============================================================================
int BlockHandlersCls::Cmd_WaitForInput (double pWord)
{
    const int p = RoundWord (pWord);
    if (p < 1 || p > 8)
        return fail ("Cmd_WaitForInput", rangeMessage, "P", 1, 8);

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeWaitForInput).waitForInput.input = p;
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_Output (double pWord, double qWord)
{
    const int p = RoundWord (pWord);
    if (p < 0 || p > 32)
        return fail ("Cmd_Output", rangeMessage, "P", 1, 32);
    if (! HandlerHasCmdSink())
        return 0;

    ModalStateCls& s = HandlerState();
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeOutput);
    record.output.output = p;

    if (p == 0)
    {
        // Q is the whole 32-bit set of outputs.
        const uint32_t mask = RoundUnsigned (qWord);
        record.output.value = (int32_t) mask;
        s.outputs = mask;
        for (int i = 0; i < ModalStateCls::pwmChannels; ++i)
            s.outputPwmFrequency[i] = s.outputPwmDuty[i] = 0.0;
    }
    else
    {
        const bool on = RoundWord (qWord) != 0;
        record.output.value = on ? 1 : 0;
        const uint32_t bit = 1u << (p - 1);
        s.outputs = on ? (s.outputs | bit) : (s.outputs & ~bit);
        s.outputPwmFrequency[p - 1] = s.outputPwmDuty[p - 1] = 0.0;
    }

    HandlerEmit (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputPWM (double pWord, double frequency, double duty)
{
    const int p = RoundWord (pWord);
    if (p < 1 || p > 32)
        return fail ("Cmd_OutputPWM", rangeMessage, "P", 1, 32);
    if (! HandlerHasCmdSink())
        return 0;

    ModalStateCls& s = HandlerState();
    s.outputPwmFrequency[p - 1] = duty > 0.0 ? frequency : 0.0;
    s.outputPwmDuty[p - 1] = duty;

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeOutputPWM);
    record.outputPWM.output = p;
    record.outputPWM.frequency = frequency;
    record.outputPWM.duty = duty;
    HandlerEmit (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputRC (double pWord, double r)
{
    // The pulse runs from spindleRCLo (R 0) to spindleRCHi (R 100) microseconds
    // of the 20000 µs period of a 50 Hz servo signal; duty in percent.
    const double lo = HandlerSettings().spindleRCLo, hi = HandlerSettings().spindleRCHi;
    const double duty = (hi * 100.0 + (lo - hi) * (100.0 - r)) / 20000.0;
    const int result = Cmd_OutputPWM (pWord, 50.0, duty);
    return result != 0 ? fail ("Cmd_OutputRC") : 0;
}

//==============================================================================
int BlockHandlersCls::Cmd_OutputSPI (double hWord, double value, double lengthWord)
{
    const int h = RoundWord (hWord);
    if (h < 1 || h > 2)
        return fail ("Cmd_OutputSPI", rangeMessage, "H", 1, 2);
    int length = RoundWord (lengthWord);
    if (length > maxData)
        return fail ("Cmd_OutputSPI", sizeMessage);

    const uint32_t v = RoundUnsigned (value);
    if (length < 0)
        length = v < 256u ? 1 : (v < 65536u ? 2 : 4);

    MotionCmd::Data record;
    busRecord (MotionCmd::typeExtOut, h, 0, length, 0, 0, record);
    // Big-endian, right-aligned in the field; a field longer than four bytes
    // starts with zeros (the record starts zeroed).
    for (int i = 0; i < 4 && i < length; ++i)
        record.bus.data[length - 1 - i] = (uint8_t) (v >> (8 * i));
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputSPIpin (double hWord, double pin, double q, double lengthWord)
{
    const int h = RoundWord (hWord);
    if (h < 1 || h > 2)
        return fail ("Cmd_OutputSPIpin", rangeMessage, "H", 1, 2);
    int length = RoundWord (lengthWord);
    if (length > maxData)
        return fail ("Cmd_OutputSPIpin", sizeMessage);
    if (length <= 0)
        length = 1;

    MotionCmd::Data record;
    busRecord (MotionCmd::typeExtOut, h, RoundWord (pin), length, 0, 0, record);
    record.bus.data[0] = q > 0.0 ? 1 : 0;
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputSPIparam (double hWord, double startWord, double countWord, double replyTag,
                                          double replyLen, double lengthWord)
{
    static const char* const tag = "Cmd_OutputSPIparam";
    const int h = RoundWord (hWord);
    if (h < 1 || h > 2)
        return fail (tag, rangeMessage, "H", 1, 2);

    int length = RoundWord (lengthWord);
    const int count = RoundWord (countWord);
    if (length > maxData || count > maxData)
        return fail (tag, sizeMessage);
    if (length < 1)
        length = 1;
    if (length < count)
        return fail (tag, sizeMessage);
    int start = 0;
    if (! ParameterRun (startWord, count, start) || start <= 0)
        return fail (tag, "Parameter is out of range '%s'", StartText (startWord).c_str());

    MotionCmd::Data record;
    busRecord (MotionCmd::typeExtOut, h, 0, length, RoundWord (replyTag), RoundWord (replyLen), record);
    if (count > 0)
        fillParameterBytes (record.bus.data + (length - count), count, start);
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputSerial (double hWord, double value)
{
    const int h = RoundWord (hWord);
    if (h < 0 || h > 1)
        return fail ("Cmd_OutputSerial", rangeMessage, "H", 0, 1);

    MotionCmd::Data record;
    busRecord (MotionCmd::typeSerial, h, 0, 0, 0, 0, record);
    record.bus.dataLen = PackLittleEndian (RoundUnsigned (value), record.bus.data);
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputSerialparam (double hWord, double startWord, double countWord, double replyTag,
                                             double replyLen)
{
    const int h = RoundWord (hWord);
    if (h < 0 || h > 1)
        return fail ("Cmd_OutputSerialparam", rangeMessage, "H", 0, 1);

    int count = RoundWord (countWord);
    count = count < 0 ? 0 : (count > maxData ? maxData : count);
    int start = 0;
    if (! ParameterRun (startWord, count, start))
        return fail ("Cmd_OutputSerialparam", "Parameter is out of range '%s'", StartText (startWord).c_str());
    MotionCmd::Data record;
    busRecord (MotionCmd::typeSerial, h, 0, count, RoundWord (replyTag), RoundWord (replyLen), record);
    fillParameterBytes (record.bus.data, count, start);
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputI2C (double address, double value)
{
    MotionCmd::Data record;
    busRecord (MotionCmd::typeI2C, 0, RoundWord (address), 0, 0, 0, record);
    record.bus.dataLen = PackLittleEndian (RoundUnsigned (value), record.bus.data);
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OutputI2Cparam (double address, double startWord, double countWord, double replyTag,
                                          double replyLen)
{
    int count = RoundWord (countWord);
    count = count < 0 ? 0 : (count > maxData ? maxData : count);
    int start = 0;
    if (! ParameterRun (startWord, count, start))
        return fail ("Cmd_OutputI2Cparam", "Parameter is out of range '%s'", StartText (startWord).c_str());
    MotionCmd::Data record;
    busRecord (MotionCmd::typeI2C, 0, RoundWord (address), count, RoundWord (replyTag), RoundWord (replyLen), record);
    fillParameterBytes (record.bus.data, count, start);
    emitIfSink (record);
    return 0;
}

} // namespace Interpreter
