// MotionEngineCls: the comment commands that run when their record executes.

#include "engine/MotionEngineCls.h"

#include "core/AxisLetters.h"
#include "core/NumberUtils.h"
#include "core/TextEncoding.h"
#include "core/Vertex.h"
#include "expression/Evaluator.h"
#include "interpreter/run/CommentCommandTable.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/ProgramCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "engine/MotionMachineCls.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
    /** Python texts are decoded up to this many characters. */
    constexpr int pythonTextLimit = 1025;

    int64_t nowMs() noexcept { return juce::Time::currentTimeMillis(); }

    /** The axis words of a point comment: a letter X..W in either case and a
        number, blanks skipped; reading stops at the end, at another letter or
        at a bad number. */
    POSITION parsePointWords (const char* text)
    {
        // Axes that the text does not name stay undefined, so a caller can tell a missing axis
        // from one given as 0.
        POSITION p = POSITION::Undefined();
        const char* c = text;
        for (;;)
        {
            while (*c == ' ' || *c == '\t')
                ++c;
            if (*c == 0)
                break;
            // The order of the letters is the order of the axis indices: the offset of a match in
            // this string is used directly as the index into the position.
            static constexpr const char* letters = "XYZABCUVW";
            const char upper = (char) std::toupper ((unsigned char) *c);
            const char* at = std::strchr (letters, upper);
            // The test for zero is there because strchr also finds the terminator of the string,
            // which would give an index past W.
            if (at == nullptr || upper == 0)
                break;
            ++c;
            char* end = nullptr;
            const double v = std::strtod (c, &end);
            // No number follows the letter. Reading ends here, but the axes read so far are kept.
            if (end == c)
                break;
            // "X10 y-2.5 F3" sets index 0 to 10 and index 1 to -2.5, then stops at F. A letter
            // given twice keeps its last number.
            p[(int) (at - letters)] = v;
            c = end;
        }
        return p;
    }
}

juce::File MotionEngineCls::ProfileFile (const juce::String& name)
{
    return host.load()->GetProfileFolder().getChildFile (name);
}

// Takes logMutex itself, and a std::mutex cannot be locked twice by one thread, so never call this
// while holding it.
void MotionEngineCls::closeLogFile()
{
    const std::lock_guard<std::mutex> g (logMutex);
    logFile.reset();
}

void MotionEngineCls::appendPoint (const POSITION& p)
{
    points.AddVertex (Corvantix::Vertex (p));
}

// Runs one comment record by its kind. Kinds that show or hand on text work with the expanded
// copy; file names, log lines, point words, scripts and expressions use the raw text.
void MotionEngineCls::executeComment (MotionCmd::Data& r)
{
    auto* h = host.load();
    auto& log = Corvantix::GetAppServices();
    const int32_t kind = r.comment.kind;
    // The std::string below reads up to the first zero, so the last character of the fixed buffer
    // is given up to guarantee one.
    r.comment.text[MotionCmd::commentTextSize - 1] = 0;
    std::string raw (r.comment.text);

    // Texts shown to the operator or handed on get their placeholders filled in.
    std::string expanded = raw;
    // This is a range test on the enum, so a kind inserted between commentPrint and commentText
    // gets its placeholders expanded too.
    const bool expands = (kind >= Interpreter::commentPrint && kind <= Interpreter::commentText)
                      || kind == Interpreter::commentUsb;
    // The pointer is loaded once, so the null check and the later use see the same interpreter.
    // Without an interpreter or modal state the text goes on with its placeholders unfilled.
    if (expands)
        if (auto* runner = currentInterpreter.load(); runner != nullptr && runner->GetModalState() != nullptr)
            runner->GetModalState()->ExpandPlaceholders (expanded);
    const juce::String text = Corvantix::StdToJuceString (expanded);

    switch (kind)
    {
        case Interpreter::commentClear: log.LogClear(); break;
        case Interpreter::commentPrint: log.LogAddLine (text, true); break;
        case Interpreter::commentStatus: h->SetStatusText (text); break;
        case Interpreter::commentMessage:
        {
            // A backslash stands for a line break and the first bar ends the title: "Setup|Clamp
            // part\Press OK" shows the title "Setup" above two lines of text. With no bar, or a
            // bar as the first character, the whole message is the text and the title is empty.
            const juce::String message = text.replaceCharacter ('\\', '\n');
            const int bar = message.indexOfChar ('|');
            if (bar > 0)
                ShowDialogAlert (MotionEngineDialogs::iconInformation, message.substring (0, bar), message.substring (bar + 1));
            else
                ShowDialogAlert (MotionEngineDialogs::iconInformation, {}, message);
            holdForController = true;
            break;
        }
        case Interpreter::commentClipboard: h->CopyToClipboard (text); break;
        case Interpreter::commentMdi: h->SetMdiText (text); break;
        case Interpreter::commentText:
        {
            const size_t comma = expanded.find (',');
            // The main modal state keeps the text for "$<name>" in later lines
            // and comments (the measure reports' prepared offset commands).
            if (comma != std::string::npos)
                program.modalState.namedTexts[expanded.substr (0, comma)] = expanded.substr (comma + 1);
            // Without a comma, substr up to npos yields the whole text as the name, and the host
            // gets an empty value while namedTexts stays unchanged.
            h->SetNamedText (expanded.substr (0, comma), comma == std::string::npos ? std::string() : expanded.substr (comma + 1));
            break;
        }
        case Interpreter::commentLog:
        {
            const std::lock_guard<std::mutex> g (logMutex);
            // With no log open the line is dropped silently.
            if (logFile != nullptr)
            {
                logFile->write (raw.data(), raw.size());
                logFile->writeText ("\n", false, false, nullptr);
                // Flushed after each line, so that what was logged is not left waiting in the
                // stream's buffer.
                logFile->flush();
            }
            break;
        }
        case Interpreter::commentLogCreate:
        case Interpreter::commentLogOpen:
        {
            const std::lock_guard<std::mutex> g (logMutex);
            // The old log is closed before the new stream opens, as both may name the same file.
            // If opening fails, no log is open afterwards.
            logFile.reset();
            const juce::File f = ProfileFile (Corvantix::StdToJuceString (raw).trim());
            auto stream = std::make_unique<juce::FileOutputStream> (f);
            if (stream->openedOk())
            {
                // A FileOutputStream on an existing file starts at its end, so opening appends.
                // Creating has to go back to 0 first, because truncate cuts at the current
                // position.
                if (kind == Interpreter::commentLogCreate)
                {
                    stream->setPosition (0);
                    stream->truncate();
                }
                logFile = std::move (stream);
            }
            break;
        }
        case Interpreter::commentLogClose: closeLogFile(); break;
        case Interpreter::commentParamsClear:
            // The machine's own names are bound again at once, so that the
            // program can still read the machine after clearing its values.
            program.modalState.parameters.Clear();
            program.modalState.RegisterSystemParameters();
            holdForController = true;
            break;
        case Interpreter::commentPointAdd: appendPoint (parsePointWords (raw.c_str())); break;
        case Interpreter::commentPointPos: appendPoint (machine.GetMotorPosition()); break;
        case Interpreter::commentPointProbe:
            // Without a valid probe result an undefined point is still added, so each such command
            // adds one point.
            appendPoint (machine.IsProbeValid() ? machine.GetProbePosition() : POSITION::Undefined());
            break;
        case Interpreter::commentPointsClear: points.Clear(); holdForController = true; break;
        case Interpreter::commentPointsSave:
            // The wide pointer belongs to a temporary string that lives only until the end of this
            // statement.
            points.SaveToFile (ProfileFile (Corvantix::StdToJuceString (raw).trim()).getFullPathName().toWideCharPointer());
            holdForController = true;
            break;
        case Interpreter::commentPointsLoad:
            points.LoadFromFile (ProfileFile (Corvantix::StdToJuceString (raw).trim()).getFullPathName().toWideCharPointer());
            holdForController = true;
            break;
        case Interpreter::commentPointsShapes:
            if (currentInterpreter.load() != nullptr)
            {
                h->AppendPointsToShapes (points);
                holdForController = true;
            }
            break;
        case Interpreter::commentPython:
        case Interpreter::commentPythonThread:
        {
            const juce::String script = Corvantix::StdToJuceString (raw).substring (0, pythonTextLimit);
            double value = 0.0;
            juce::String result;
            if (h->RunPythonScript (script, kind == Interpreter::commentPythonThread, value, result))
            {
                // A finite number wins over the text result. Since value starts at 0.0, a script
                // shows its text only if the call sets value to NaN or infinity.
                if (std::isfinite (value))
                    log.LogAddLine ("Python Result: " + juce::String (Corvantix::FormatDouble (value, 6, false)), true);
                else if (result.isNotEmpty())
                    log.LogAddLine ("Python Result: " + result, true);
            }
            else
            {
                log.LogAddLine ("|!|b|iPython Failed:", true);
                log.LogAddLine ("|!|i  " + script, true);
            }
            break;
        }
        case Interpreter::commentDialogShow:
            ShowDialogWnd();
            holdForController = true;
            break;
        case Interpreter::commentStopwatchReset: stopwatchStart.store (nowMs()); break;
        case Interpreter::commentStopwatchPrint:
            // The difference is in milliseconds; dividing by 1000.0 rather than 1000 keeps the
            // fraction, so 12345 ms becomes 12.345 s before formatting.
            h->StopwatchPrint ("StopWatch: "
                               + juce::String (Corvantix::FormatDouble ((nowMs() - stopwatchStart.load()) / 1000.0, 1, false))
                               + "s");
            break;
        case Interpreter::commentUsb:
        {
            const int comma = text.indexOfChar (',');
            // Both parts are needed here: text without a comma sends nothing, unlike the named
            // text command.
            if (comma >= 0)
                h->PostDeviceCommand (text.substring (0, comma), text.substring (comma + 1));
            break;
        }
        case Interpreter::commentExpr:
            if (auto* evaluator = program.GetExpressionEvaluator())
            {
                double value = 0.0;
                // The result is not used, so the expression matters only for what evaluating it
                // changes.
                evaluator->Evaluate (raw, value, this);
            }
            break;
        default:
            break;
    }
}
