/*
 * Turns motion command records into text lines, one per record, as they arrive from the
 * interpreter. AddCmd is the entry point: it counts the record, has Format build the line and
 * writes it at once, keeping no reference to the record. Format starts with the line number and
 * type name, then picks the fields by record type, since each type has its own part of the record.
 * Positions and decimal values go through the same helpers, so they look alike in every kind of
 * line.
 */
#include "RecordPrinter.h"

#include "core/NumberUtils.h"
#include "motioncmd/MotionCmd.h"

namespace
{
    std::string number (double v)
    {
        // A tiny negative value such as -0.0000001 rounds to "-0.000000"; dropping the sign keeps
        // equal-looking zeros identical, so outputs can be compared as text.
        std::string text = Corvantix::FormatDouble (v, 6, false);
        if (text == "-0.000000")
            text = "0.000000";
        return text;
    }

    void appendAxes (std::string& text, const AxisArray& p)
    {
        static const char letters[] = "XYZABCUVW";
        for (int i = 0; i < 9; ++i)
        {
            // Only NaN differs from itself, so this finds axes without a value. With X 1, Y NaN
            // and Z 2 the text is " X1.000000 Z2.000000".
            if (p[i] != p[i])
                continue; // undefined axes are left out
            text += ' ';
            text += letters[i];
            text += number (p[i]);
        }
    }

    const char* planeName (int arcPlane)
    {
        // Any value other than the YZ and ZX constants is shown as XY.
        return arcPlane == MotionCmd::arcPlaneYZ ? "YZ" : arcPlane == MotionCmd::arcPlaneZX ? "ZX" : "XY";
    }
}

std::string RecordPrinter::Format (const MotionCmd::Data& r)
{
    std::string text = "N" + std::to_string (r.line + 1) + " " + MotionCmd::Data::TypeName (r.type);

    switch (r.type)
    {
        case MotionCmd::typeMoveTraverse:
        case MotionCmd::typeMoveLine:
            appendAxes (text, r.move.end);
            // The stored feed is multiplied by 60 for the F word: 25 prints as F1500.000000. Arcs
            // below do the same, so change both together.
            text += " F" + number (r.move.feed * 60.0);
            if (r.move.probeKind != 0)
                text += " PROBE " + std::to_string (r.move.probeKind);
            // For the two spindle-coupled modes the pitch is taken from feedF and printed
            // unscaled, next to the F word rather than in place of it.
            if (r.move.feedMode == MotionCmd::feedSpindleSync || r.move.feedMode == MotionCmd::feedRigidTap)
                text += std::string (r.move.feedMode == MotionCmd::feedRigidTap ? " TAP" : " SYNC") + " PITCH " + number (r.move.feedF);
            break;

        case MotionCmd::typeMoveArc:
        {
            appendAxes (text, r.move.end);
            text += " F" + number (r.move.feed * 60.0);
            text += " CENTER X" + number (r.move.arcCenter[0]) + " Y" + number (r.move.arcCenter[1])
                    + " Z" + number (r.move.arcCenter[2]);
            // The direction comes from the sign of the sweep: -1.5 gives "CW SWEEP -1.500000",
            // while zero and positive values give CCW.
            text += r.move.arcSweep < 0.0 ? " CW" : " CCW";
            text += " SWEEP " + number (r.move.arcSweep);
            text += std::string (" PLANE ") + planeName (r.move.arcPlane);
            break;
        }

        case MotionCmd::typeBegin:
            appendAxes (text, r.begin.startPos);
            break;

        case MotionCmd::typeSetPosition:
            appendAxes (text, r.setPosition.setPos);
            break;

        case MotionCmd::typeProbe: text += " KIND " + std::to_string (r.probe.probeKind); break;
        case MotionCmd::typeDelay: text += " P" + number (r.delay.seconds); break;
        case MotionCmd::typePause: text += r.pause.optional != 0 ? " OPTIONAL" : ""; break;
        case MotionCmd::typeSpindle:
            text += " DIR " + std::to_string (r.spindle.direction) + " S" + number (r.spindle.speed);
            break;
        case MotionCmd::typeSpindleCmd: text += " S" + number (r.spindleCmd.speed); break;
        case MotionCmd::typeCoolantMist:
        case MotionCmd::typeCoolantFlood:
        case MotionCmd::typeMotorsEnable:
            text += r.onOff.on != 0 ? " ON" : " OFF";
            break;
        case MotionCmd::typeLimitsHardEnable:
        case MotionCmd::typeLimitsSoftEnable:
            text += r.limits.enable != 0 ? " ON" : " OFF";
            break;
        case MotionCmd::typeOutput:
            text += " P" + std::to_string (r.output.output) + " Q" + std::to_string (r.output.value);
            break;
        case MotionCmd::typeOutputPWM:
            text += " P" + std::to_string (r.outputPWM.output) + " Q" + number (r.outputPWM.frequency)
                    + " E" + number (r.outputPWM.duty);
            break;
        case MotionCmd::typeExtOut:
        case MotionCmd::typeSerial:
        case MotionCmd::typeI2C:
        {
            text += " H" + std::to_string (r.bus.channel) + " A" + std::to_string (r.bus.arg) + " DATA";
            static const char hex[] = "0123456789ABCDEF";
            // Stops at busDataSize even when dataLen is larger. Each byte becomes two hex digits,
            // high half first, with a space before the first byte only: 0x3A and 0x05 print as "
            // 3A05". With no data the line just ends in "DATA", before any REPLY.
            for (int i = 0; i < r.bus.dataLen && i < MotionCmd::busDataSize; ++i)
            {
                text += i == 0 ? " " : "";
                text += hex[r.bus.data[i] >> 4];
                text += hex[r.bus.data[i] & 15];
            }
            if (r.bus.replyLen != 0)
                text += " REPLY " + std::to_string (r.bus.replyLen);
            break;
        }
        case MotionCmd::typeWaitForInput: text += " P" + std::to_string (r.waitForInput.input); break;
        case MotionCmd::typeMotionMode:
            text += r.motionMode.blend != 0 ? " BLEND P" + number (r.motionMode.tolerance) : " EXACT";
            break;
        case MotionCmd::typeOption:
            text += " OPTION " + std::to_string (r.option.option) + " VALUE " + std::to_string (r.option.value);
            break;
        case MotionCmd::typeSynchronize: text += r.synchronize.resync != 0 ? " RESYNC" : ""; break;
        case MotionCmd::typeComment:
            text += " KIND " + std::to_string (r.comment.kind) + " " + std::string (r.comment.text);
            break;
        // Types without a case print only the line number and type name.
        default:
            break;
    }
    return text;
}

int RecordPrinter::AddCmd (MotionCmd::Data* record)
{
    // A null record is neither counted nor printed, yet gets the same answer as any other. Without
    // an output file the records are still counted.
    if (record == nullptr)
        return 1;
    ++count;
    if (output != nullptr)
    {
        const std::string text = Format (*record);
        std::fputs (text.c_str(), output);
        std::fputc ('\n', output);
    }
    return 1;
}
