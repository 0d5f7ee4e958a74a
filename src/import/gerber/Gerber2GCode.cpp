/*
 * Converts a Gerber file, the drawing of a board's copper, into a milling program. Convert runs
 * the stages in order: ReadFile and ReadText split the text into blocks, handleBlock turns these
 * into apertures and objects (tracks, regions and flashes), runPasses derives layers of polygons
 * from the objects, and writeProgram prints the layers with their tools and heights. Position,
 * aperture, units and polarity persist from block to block, so blocks must be handled in file
 * order. Messages go into the output as they arise, while failure holds the reason that ends the
 * import; a stage that gives up with an empty failure was cancelled.
 */
#include "import/gerber/Gerber2GCode.h"

#include "core/ClipperUnits.h"
#include "core/TextEncoding.h"
#include "core/Vector.h"
#include "import/cad/DecimalText.h"
#include "import/writer/GCodeText.h"
#include "import/writer/ImportLimits.h"
#include "import/writer/ImportNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

using ClipperLib::Paths;

namespace
{
constexpr double pi = 3.14159265358979323846;
/** Blocks between two progress reports while reading. */
constexpr int progressEveryBlocks = 2048;
/** Scan lines one clearing pass may lay. */
constexpr double maxScanLines = 1.0e6;

/** A code from the file as it may appear in a comment of the program: letters
    and digits only. */
juce::String codeText (const juce::String& block)
{
    // Two characters at most, and each that is not an ASCII letter or digit becomes '?': a block
    // "Z(1" gives "Z?".
    juce::String t;
    for (int i = 0; i < std::min (2, block.length()); ++i)
    {
        const juce::juce_wchar c = block[i];
        t << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : juce::String ("?"));
    }
    return t;
}

// ";ERROR: AD" and 12 give ";ERROR: AD; line:12".
juce::String withLine (const char* text, int line) { return juce::String (text) + "; line:" + juce::String (line); }

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
}

//==============================================================================
Gerber2GCode::Gerber2GCode (const ImportGerberData& o, const ImportSettings& s)
    : options (o), settings (s), writer (s.OutputUnits == 1 ? 1 : 0)
{
}

Gerber2GCode::~Gerber2GCode() = default;

void Gerber2GCode::message (const juce::String& text)
{
    // Printed through "%s", so a percent sign in the text is taken as text and not as a format;
    // the lone "%" at both ends of the program relies on it.
    writer.Print ("%s", text.toRawUTF8());
    writer.EndLine();
}

// Prints the text and makes it the reason of the failure, without its leading semicolon, unless a
// reason is already set. A caller can thus set a fuller explanation first and still pass through
// here. The answer is false, ready to be returned.
bool Gerber2GCode::stop (const juce::String& text)
{
    message (text);
    if (failure.isEmpty())
        failure = text.trimCharactersAtStart (";");
    return false;
}

//==============================================================================
// Reading.

ImportResult Gerber2GCode::ReadFile (ImportJob& job)
{
    juce::MemoryBlock data;
    if (const juce::String why = ImportLimits::ReadInputFile (options.File, data); why.isNotEmpty())
        return ImportResult::Failed (why);
    // The output begins only after the input has been read, and the writer needs its list before
    // the first message.
    job.BeginOutput();
    writer.SetLineList (&job.GetOutput());
    message ("%");
    return ReadText (std::string (static_cast<const char*> (data.getData()), data.getSize()), job);
}

// Walks the text once and cuts it into two sorts of blocks: commands between a pair of '%', which
// may hold several parts separated by '*', and data blocks that end at '*'. Each part goes to
// handleBlock in file order. The answer is a failure with its reason, a cancel, or success once
// the last object and the last step and repeat are ended.
ImportResult Gerber2GCode::ReadText (const std::string& text, ImportJob& job)
{
    const size_t n = text.size();
    size_t i = 0;
    int line = 1;
    int blocks = 0;
    std::string piece;

    const auto take = [&] (size_t from, size_t to)
    {
        // The text of [from, to) without its line ends, which the format ignores.
        piece.clear();
        // The line count advances with the characters taken, so each stretch of text must pass
        // through here or through the blank skipping below exactly once.
        for (size_t k = from; k < to; ++k)
        {
            const char c = text[k];
            if (c == '\n')
                ++line;
            else if (c != '\r')
                piece.push_back (c);
        }
        // Any bytes may stand in a file; the format's own words are ASCII.
        return Corvantix::ExternalUtf8ToJuceString (piece).trim();
    };

    while (i < n)
    {
        // Reading owns the first 1/steps of the progress: halfway through the text with steps at 4
        // reports 0.125.
        if ((++blocks % progressEveryBlocks) == 0 && ! job.Progress ((double) i / (double) n / steps))
            return ImportResult::Cancelled();

        // Blanks and line ends between blocks mean nothing.
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            line += text[i++] == '\n' ? 1 : 0;
        if (i >= n)
            break;
        // Kept before take moves line on, so a message names the line where the block begins.
        const int startLine = line;
        if (text[i] == '%')
        {
            // A command without its closing '%' takes the rest of the text.
            size_t end = text.find ('%', i + 1);
            if (end == std::string::npos)
                end = n;
            const juce::String command = take (i + 1, end);
            i = end + 1;
            if (command.isEmpty())
                continue;
            if (command.startsWith ("AM"))
            {
                // A macro's body holds '*' between its statements: one command.
                closeObject();
                parseApertureMacro (command);
                continue;
            }
            // Every command of the block acts, in order.
            juce::StringArray parts;
            // "FSLAX24Y24*MOIN*" gives FSLAX24Y24, MOIN and an empty part, which is passed over.
            parts.addTokens (command, "*", "");
            for (const auto& part : parts)
                if (part.trim().isNotEmpty() && ! handleBlock (part, startLine))
                    return ImportResult::Failed (failure);
            continue;
        }

        // A '%' ends a data block as well. It is left in place, so a block that lacks its '*' does
        // not swallow the command after it.
        size_t end = i;
        while (end < n && text[end] != '*' && text[end] != '%')
            ++end;
        const juce::String block = take (i, end);
        i = end < n && text[end] == '*' ? end + 1 : end;
        if (block.isNotEmpty() && ! handleBlock (block, startLine))
            return ImportResult::Failed (failure);
    }
    // The text may end inside a track or a step and repeat. The last block's copies are made here,
    // and they can still fail on the point limit.
    closeObject();
    if (! endRepeat())
        return ImportResult::Failed (failure);
    return ImportResult::Success();
}

// Carries out one block and answers false when the import must stop, with the reason in failure.
// Leading G codes are taken off one at a time; what remains is either a coordinate block or a
// command known by its first letters. Commands that cannot be honoured but may be passed over only
// leave a message in the program.
bool Gerber2GCode::handleBlock (const juce::String& raw, int line)
{
    juce::String block = raw.trim().trimCharactersAtStart ("%").trimCharactersAtEnd ("%").trim();
    if (block.isEmpty() || block.startsWith ("G04"))
        return true;

    // A data block may hold several G codes before its coordinates
    // (G75G03I150J0X3550Y1701D01): each acts, in order. The text after a G4
    // is read as a block of its own.
    for (bool afterG4 = false; block[0] == 'G' && ! afterG4;)
    {
        if (block.startsWith ("G04"))
            return true;   // the rest of the block is a comment
        juce::String rest;
        // Success means at least one digit or sign was taken after the 'G', so the block shrinks
        // on each turn and the loop ends.
        if (! parseGCode (block, line, rest))
            return stop (withLine (";ERROR: G", line));
        afterG4 = lastG == 4;
        block = rest.trim().trimCharactersAtStart ("%").trimCharactersAtEnd ("%").trim();
        if (block.isEmpty())
            return true;
    }

    // A coordinate block may begin with any of its coordinates, the arc's
    // offsets too (I0J-90X2223Y1435D01); the commands that begin with I or J
    // (IP, IR, IJ, ...) go on with a letter.
    const juce::juce_wchar first = block[0];
    const bool offsetFirst = (first == 'I' || first == 'J') && block.length() > 1
                             && (isDigit (block[1]) || block[1] == '+' || block[1] == '-' || block[1] == '.');
    if (first == 'D' || first == 'X' || first == 'Y' || offsetFirst)
    {
        // Has no answer of its own: a range error or a bad arc shows only in failure.
        parseCoordinates (block, line);
        return failure.isEmpty();
    }

    // The commands from here on end the open track or region, so that a change of units or
    // polarity falls between objects and not inside one.
    closeObject();
    if (block.startsWith ("FS"))
        parseFormat (block);
    else if (block.startsWith ("MO"))
    {
        // Numbers are converted as they are read, so a change of unit leaves the objects and
        // apertures already stored as they are.
        if (block.startsWith ("MOIN"))
            metric = false;
        else if (block.startsWith ("MOMM"))
            metric = true;
        else
            return stop (withLine (";ERROR: MO", line));
    }
    else if (block.startsWith ("AD"))
    {
        if (! parseApertureDefinition (block, line))
            return stop (withLine (";ERROR: AD", line));
    }
    else if (block.startsWith ("AM"))
        parseApertureMacro (block);
    else if (block.startsWith ("SR"))
    {
        // A new step and repeat ends the block of the one before.
        if (! endRepeat() || ! beginRepeat (block, line))
            return false;
    }
    else if (block.startsWith ("LP"))
    {
        // An object takes its polarity when it is created, so this acts on the objects that
        // follow.
        if (block.startsWith ("LPD"))
            clearPolarity = false;
        else if (block.startsWith ("LPC"))
            clearPolarity = true;
        else
            return stop (withLine (";ERROR: LP", line));
    }
    else if (block.startsWith ("AS"))
    {
        if (! block.startsWith ("ASAXBY"))
            message (withLine (";Unsupported & deprecated code AS", line));
    }
    else if (block.startsWith ("IN") || block.startsWith ("LN"))
    {
    }
    else if (block.startsWith ("IP"))
    {
        if (block.startsWith ("IPNEG"))
        {
            // Isolation milling cuts around the copper as drawn: a negative
            // image would be cut inside out.
            message (withLine (";ERROR: IPNEG negative image", line));
            // Set directly, because stop would use the short message as the reason.
            failure = "the image of line " + juce::String (line)
                      + " is negative (IPNEG): isolation milling cannot cut a negative image as drawn;"
                        " the board needs a file of its positive image";
            return false;
        }
        if (! block.startsWith ("IPPOS"))
            return stop (withLine (";ERROR: IP", line));
    }
    else if (block.startsWith ("IR"))
    {
        // A rotation of 0 changes nothing and passes without a message; IR90 is reported. MI, OF
        // and SF below likewise stay quiet when their values have no effect.
        if (readDecimal (block, 2) != 0.0)
            message (withLine (";Unsupported & deprecated code IR", line));
    }
    else if (block.startsWith ("MI"))
    {
        const int a = block.indexOfChar ('A'), b = block.indexOfChar ('B');
        const bool mirrorA = a >= 0 && a + 1 < block.length() && readInteger (block, a + 1) == 1;
        const bool mirrorB = b >= 0 && b + 1 < block.length() && readInteger (block, b + 1) == 1;
        if (mirrorA || mirrorB)
            message (withLine (";Unsupported & deprecated code MI", line));
    }
    else if (block.startsWith ("OF"))
    {
        const int a = block.indexOfChar ('A'), b = block.indexOfChar ('B');
        const double offA = a >= 0 && a + 1 < block.length() ? readDecimal (block, a + 1) : 0.0;
        const double offB = b >= 0 && b + 1 < block.length() ? readDecimal (block, b + 1) : 0.0;
        if (offA != 0.0 || offB != 0.0)
            message (withLine (";Unsupported & deprecated code OF", line));
    }
    else if (block.startsWith ("SF"))
    {
        const int a = block.indexOfChar ('A'), b = block.indexOfChar ('B');
        if (a >= 0 && a + 1 < block.length())
            scaleA = readDecimal (block, a + 1);
        if (b >= 0 && b + 1 < block.length())
            scaleB = readDecimal (block, b + 1);
        if (scaleA != 1.0 || scaleB != 1.0)
            message (";Unsupported & deprecated code SF");
    }
    else if (block.startsWith ("IJ"))
    {
        if (! block.startsWith ("IJALBL") && block != "IJ")
            message (withLine (";Unsupported & deprecated code IJ", line));
    }
    else if (block.startsWith ("IO"))
        message (";Unsupported & deprecated code IO");
    else if (block.startsWith ("PF") || block.startsWith ("KO") || block.startsWith ("RO"))
        message (";Unsupported & deprecated code " + block.substring (0, 2));
    else if (block.startsWith ("TF") || block.startsWith ("TA") || block.startsWith ("TO") || block.startsWith ("TD"))
    {
        // Attributes describe the file and its objects; they change no image.
    }
    else if (block[0] == 'M')
    {
        // M02 (end of file) and the other M codes change nothing.
    }
    else
        message (withLine ((";Unsupported & deprecated code " + codeText (block)).toRawUTF8(), line));
    return true;
}

// Reads the copies and steps of a new step and repeat and marks where its block of objects begins.
// A letter that is absent keeps its default of one copy or a step of 0: SRX3Y2I5.0J4.0 gives
// copies 3 and 2 with steps 5 and 4. The caller has already ended the previous block, whose marks
// are overwritten here.
bool Gerber2GCode::beginRepeat (const juce::String& block, int line)
{
    // SRX<copies>Y<copies>I<step>J<step>; a plain SR is one copy. Each value
    // runs from its letter to the next letter.
    const auto value = [&block] (juce::juce_wchar letter, juce::String& text)
    {
        // The search starts behind the two letters of the command.
        const int at = block.indexOfChar (2, letter);
        if (at < 0)
            return false;
        int end = at + 1;
        while (end < block.length() && ! juce::CharacterFunctions::isLetter (block[end]))
            ++end;
        text = block.substring (at + 1, end).trim();
        return true;
    };
    const auto fail = [this, line] (const juce::String& why)
    {
        message (withLine (";ERROR: SR", line));
        failure = "the step and repeat of line " + juce::String (line) + " " + why;
        return false;
    };

    long long copies[2] = { 1, 1 };
    double steps[2] = { 0.0, 0.0 };
    const char* const letters = "XYIJ";
    for (int k = 0; k < 4; ++k)
    {
        juce::String text;
        if (! value ((juce::juce_wchar) letters[k], text))
            continue;
        bool valid;
        if (k < 2)
            valid = text.containsOnly ("0123456789") && DecimalText::ParseInteger (text.toStdString(), copies[k]);
        else
            valid = DecimalText::ParseReal (text.toStdString(), steps[k - 2]);
        if (! valid)
            return fail ("has no number after " + juce::String::charToString ((juce::juce_wchar) letters[k]));
    }
    if (copies[0] < 1 || copies[1] < 1)
        return fail ("asks for fewer than one copy");
    if (copies[0] * copies[1] > maxRepeatCopies)
        return fail ("asks for more than " + juce::String (maxRepeatCopies) + " copies");

    // Objects added from this index on belong to the block. endRepeat copies them later, when the
    // last one is known.
    repeatStart = objects.size();
    repeatX = (int) copies[0];
    repeatY = (int) copies[1];
    // The steps are converted with the unit in force now; a later change of unit does not alter
    // them.
    const double unit = metric ? 1.0 : inchCoordinate;
    repeatI = steps[0] * unit;
    repeatJ = steps[1] * unit;
    repeatLine = line;
    return true;
}

// Adds the copies of the block that beginRepeat opened, if one is open. Its marks are reset before
// anything else, so a second call, or a call with no block, does nothing. For 3 by 2 copies, five
// are added beside the original: a block of 10 points then adds 50 to repeatedPoints, which runs
// over the whole file and is held to maxRepeatedPoints before any copy is made.
bool Gerber2GCode::endRepeat()
{
    const size_t first = repeatStart, last = objects.size();
    const int countX = repeatX, countY = repeatY;
    repeatStart = last;
    repeatX = repeatY = 1;
    if (countX * countY <= 1 || first >= last)
        return true;

    size_t points = 0;
    for (size_t k = first; k < last; ++k)
        points += objects[k]->points.size();
    // Worked out in double, so that a large product cannot wrap and slip under the limit.
    const double added = (double) points * (double) (countX * countY - 1);
    if ((double) repeatedPoints + added > (double) maxRepeatedPoints)
    {
        message (withLine (";ERROR: SR", repeatLine));
        failure = "the step and repeat of line " + juce::String (repeatLine) + " makes more than "
                  + juce::String (maxRepeatedPoints) + " points of copies";
        return false;
    }
    repeatedPoints += (size_t) added;

    // The copies in rows along X, the rows along Y; the block itself is the
    // first copy. Each copy keeps its objects' order and polarity.
    objects.reserve (last + (last - first) * (size_t) (countX * countY - 1));
    for (int y = 0; y < countY; ++y)
        for (int x = 0; x < countX; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            // Taken from the original and not from the copy before it, so rounding does not add
            // up: the third copy along X with a step of 5 lies at 10.
            const double dx = x * repeatI, dy = y * repeatJ;
            for (size_t k = first; k < last; ++k)
            {
                auto copy = std::make_unique<GerberObject> (*objects[k]);
                for (auto& p : copy->points)
                {
                    p.x += dx;
                    p.y += dy;
                }
                objects.push_back (std::move (copy));
            }
        }
    return true;
}

// Reads one G code from the front of the block, sets the state it stands for and leaves what
// follows in rest: G54D10 gives code 54 and rest "D10". A 'G' without a number, or with a number
// the switch does not list, answers false, and handleBlock ends the import.
bool Gerber2GCode::parseGCode (const juce::String& block, int, juce::String& rest)
{
    int end = 1;
    while (end < block.length() && (isDigit (block[end]) || block[end] == '+' || block[end] == '-'))
        ++end;
    if (end == 1)
        return false;
    const int g = readInteger (block, 1);
    lastG = g;
    rest = block.substring (end);
    // interpolation is 0 for straight lines, 1 for clockwise and 2 for counterclockwise arcs; draw
    // and parseCoordinates rely on these values.
    switch (g)
    {
        case 1: interpolation = 0; return true;
        case 2: interpolation = 1; return true;
        case 3: interpolation = 2; return true;
        case 4: return true;
        case 36: regionMode = true; return true;
        case 37: regionMode = false; return true;
        // These change nothing themselves. The D code behind them selects the aperture when
        // handleBlock goes on with rest.
        case 54: case 55: return true;
        case 70: metric = false; return true;
        case 71: metric = true; return true;
        case 74: multiQuadrant = false; return true;
        case 75: multiQuadrant = true; return true;
        case 90: incremental = false; return true;
        case 91: incremental = true; return true;
        default: return false;
    }
}

// Reads how coordinates are written: FSLAX24Y24 means leading zeros left out, absolute positions,
// and two integer and four decimal digits on both axes. The digits are taken together with their X
// or Y, and the index moves past them. A missing digit counts as 0.
void Gerber2GCode::parseFormat (const juce::String& block)
{
    const auto digit = [&block] (int i) { return i < block.length() && isDigit (block[i]) ? (int) (block[i] - '0') : 0; };
    for (int i = 2; i < block.length(); ++i)
    {
        switch (block[i])
        {
            case 'L': trailingZeros = false; break;
            case 'T': trailingZeros = true; break;
            case 'A': incremental = false; break;
            case 'I': incremental = true; break;
            case 'X': xInteger = digit (i + 1); xDecimals = digit (i + 2); i += 2; break;
            case 'Y': yInteger = digit (i + 1); yDecimals = digit (i + 2); i += 2; break;
            default: break;   // N, G, D, M and their digits have no effect
        }
    }
}

double Gerber2GCode::readCoordinate (const juce::String& block, int at, bool xAxis) const
{
    while (at < block.length() && (block[at] == ' ' || block[at] == '\t'))
        ++at;
    std::string t;
    while (at < block.length() && (isDigit (block[at]) || block[at] == '+' || block[at] == '-' || block[at] == '.'))
        t.push_back ((char) block[at++]);
    const int integerDigits = xAxis ? xInteger : yInteger, decimals = xAxis ? xDecimals : yDecimals;
    // Where trailing zeros are left out, the digits count from the left and the missing ones are
    // put back first: "015" in a 2.4 format becomes "015000", which is 1.5. The sign is not a
    // digit and stays out of the count.
    if (trailingZeros && ! t.empty())
    {
        const size_t sign = (t[0] == '+' || t[0] == '-') ? 1 : 0;
        while (t.size() - sign < (size_t) (integerDigits + decimals))
            t.push_back ('0');
    }
    // Digits beyond the doubles are an infinite coordinate, which the
    // range check refuses; any other text that is no number reads as 0.
    double v = 0.0;
    const char* end = t.data() + t.size();
    const char* stop = nullptr;
    const DecimalText::Scan scan = DecimalText::ScanNumber (t.data(), end, v, &stop);
    if (scan == DecimalText::Scan::notFinite)
        v = std::numeric_limits<double>::infinity();
    else if (scan != DecimalText::Scan::number || stop != end)
        v = 0.0;
    if (decimals > 0)
        v /= std::pow (10.0, decimals);
    return metric ? v : v * inchCoordinate;
}

// Reads digits and signs up to the first other character, so D10 followed by more text gives 10.
// Text that is no integer gives 0, which callers cannot tell from a real 0.
int Gerber2GCode::readInteger (const juce::String& block, int at)
{
    std::string t;
    while (at < block.length() && (isDigit (block[at]) || block[at] == '+' || block[at] == '-'))
        t.push_back ((char) block[at++]);
    long long v = 0;
    if (! DecimalText::ParseInteger (t, v))
        return 0;
    return (int) v;
}

// Reads a number as it is written, without the digit format and without a unit: sizes and command
// values carry their own decimal point. Text that is no number gives 0.
double Gerber2GCode::readDecimal (const juce::String& block, int at)
{
    while (at < block.length() && (block[at] == ' ' || block[at] == '\t'))
        ++at;
    std::string t;
    while (at < block.length() && (isDigit (block[at]) || block[at] == '+' || block[at] == '-' || block[at] == '.'))
        t.push_back ((char) block[at++]);
    double v = 0.0;
    return DecimalText::ParseReal (t, v) ? v : 0.0;
}

// Works out where a coordinate block leads and then carries out its D code: 1 draws, 2 moves, 3
// flashes, and 4 or more selects an aperture. What the block leaves out is filled from the state
// before it: a missing X or Y stays at the current position, and a missing D code repeats the
// previous one, so X200 after a D01 block draws again.
void Gerber2GCode::parseCoordinates (const juce::String& block, int line)
{
    dCode = previousD;
    newX = currentX;
    newY = currentY;
    arcI = arcJ = 0.0;
    const auto valueAt = [&block] (char letter)
    {
        const int at = block.indexOfChar ((juce::juce_wchar) letter);
        // -1 stands for a letter that is absent or has nothing behind it.
        return at >= 0 && at + 1 < block.length() ? at + 1 : -1;
    };

    if (const int x = valueAt ('X'); x >= 0)
        newX = readCoordinate (block, x, true) + (incremental ? currentX : 0.0);
    if (const int y = valueAt ('Y'); y >= 0)
        newY = readCoordinate (block, y, false) + (incremental ? currentY : 0.0);
    if (interpolation != 0)
    {
        if (const int i = valueAt ('I'); i >= 0)
            arcI = readCoordinate (block, i, true);
        if (const int j = valueAt ('J'); j >= 0)
            arcJ = readCoordinate (block, j, false);
        if (! multiQuadrant)
        {
            // Single-quadrant offsets are unsigned: the direction and the
            // quadrant of the end point give their signs.
            const bool right = newX >= currentX, up = newY >= currentY;
            bool negI, negJ;
            // Clockwise from (0, 10) to (10, 0) with I0J10 goes right and down, so J becomes -10
            // and the centre falls on (0, 0).
            if (interpolation == 1)
            {
                negI = ! up;
                negJ = right;
            }
            else
            {
                negI = up;
                negJ = ! right;
            }
            arcI = negI ? -std::fabs (arcI) : std::fabs (arcI);
            arcJ = negJ ? -std::fabs (arcJ) : std::fabs (arcJ);
        }
    }
    // Tested before the D code acts, so a position out of range reaches no object, and the current
    // position stays as it was.
    if (! ImportLimits::CoordinateInRange (newX) || ! ImportLimits::CoordinateInRange (newY)
        || ! ImportLimits::CoordinateInRange (arcI) || ! ImportLimits::CoordinateInRange (arcJ))
    {
        const juce::String why = ImportLimits::CoordinateOutOfRange (line);
        message (";ERROR: " + why);
        if (failure.isEmpty())
            failure = why;
        return;
    }
    if (const int d = valueAt ('D'); d >= 0)
        dCode = readInteger (block, d);

    if (dCode >= 4)
    {
        // An object has a single aperture, so the open track ends before another is chosen. An
        // unknown number selects none, which runPasses reports for the flashes made with it.
        closeObject();
        const auto found = apertureByCode.find (dCode);
        currentAperture = found != apertureByCode.end() ? found->second : nullptr;
    }
    else if (dCode == 1)
        draw (line);
    else if (dCode == 2)
        closeObject();
    else if (dCode == 3)
    {
        closeObject();
        objects.push_back (std::make_unique<GerberObject> (GerberObject::Flash, currentAperture, clearPolarity));
        objects.back()->AddPoint (newX, newY);
    }
    // Moved on only after the D code has acted: draw needs the old position as the start of its
    // line or arc.
    currentX = newX;
    currentY = newY;
    previousD = dCode;
}

// Adds one line or arc to the open object. The first draw after a close creates the object, with
// its kind, aperture and polarity fixed at that moment, and enters the current position as its
// first point; later draws extend it until closeObject. Arcs are turned into points here, so the
// later stages see straight segments only.
void Gerber2GCode::draw (int line)
{
    if (openObject == nullptr)
    {
        objects.push_back (std::make_unique<GerberObject> (regionMode ? GerberObject::Region : GerberObject::Track,
                                                           currentAperture, clearPolarity));
        openObject = objects.back().get();
        openObject->AddPoint (currentX, currentY);
    }
    GerberObject& o = *openObject;
    if (interpolation == 0)
    {
        // A draw that ends where it began adds no point, but an object opened for it keeps its one
        // point.
        if (o.DistanceToLastPoint (newX, newY) != 0.0)
            o.AddPoint (newX, newY);
        return;
    }

    // An arc that ends at its start is a full circle with G75 and nothing with G74.
    const bool sameEnd = newX == currentX && newY == currentY;
    if (! multiQuadrant && sameEnd)
        return;
    if (arcI == 0.0 && arcJ == 0.0)
    {
        // A circle of radius 0 is a point; any other arc needs a centre.
        if (! sameEnd)
            stop (withLine (";ERROR: arc without centre offset", line));
        return;
    }

    const double cx = currentX + arcI, cy = currentY + arcJ, r = std::hypot (arcI, arcJ);
    double a0 = AngleOfXY (currentX - cx, currentY - cy), a1 = AngleOfXY (newX - cx, newY - cy);
    const bool clockwise = interpolation == 1;
    double sweep;
    // The angles are ordered so that the sweep comes out positive. Clockwise from 90 to 0 degrees
    // is 90; from 0 to 90 the start becomes 360 and the sweep 270. Equal angles give a whole turn,
    // which is how a full circle gets its sweep.
    if (clockwise)
    {
        if (a0 <= a1)
            a0 += 2.0 * pi;
        sweep = a0 - a1;
    }
    else
    {
        if (a0 >= a1)
            a1 += 2.0 * pi;
        sweep = a1 - a0;
    }
    // The number of points, both ends included, from one per 10 degrees of sweep: 95 degrees give
    // 10 points and so 9 segments.
    double count = std::ceil (sweep / (10.0 * pi / 180.0));
    if (settings.CurveTolerance > 0.0)
    {
        // With a radius of 10 and a tolerance of 0.01 the step is about 0.0447 radians, so a
        // quarter turn asks for 35 points. A tolerance above twice the radius makes acos give no
        // number; the test below turns that into 1, and the 10 degree rule decides.
        const double step = std::acos (1.0 - settings.CurveTolerance / r);
        double byTolerance = std::round (std::fabs (sweep) / step);
        if (! (byTolerance == byTolerance) || byTolerance < 1.0)
            byTolerance = 1.0;
        count = std::max (count, byTolerance);
    }
    int n = 0;
    // Capped before the conversion, so a very fine tolerance ends at maxArcPoints, and what is
    // left to fail is a value that is no number.
    if (! ImportNumber::ToInt (std::min (count, (double) maxArcPoints), 0, maxArcPoints, n))
    {
        stop (withLine (";ERROR: arc whose sweep is no number", line));
        return;
    }
    // The start is already in the object, and the end is added below exactly as given, so that the
    // next draw joins it without a rounding gap. With one or two points the loop does not run,
    // which also keeps n - 1 from dividing as 0.
    for (int k = 1; k <= n - 2; ++k)
    {
        const double a = clockwise ? a0 - k * sweep / (n - 1) : a0 + k * sweep / (n - 1);
        o.AddPoint (cx + r * std::cos (a), cy + r * std::sin (a));
    }
    o.AddPoint (newX, newY);
}

// Reads an aperture definition: ADD10C,0.5X0.2 is number 10, a circle of 0.5 with a hole of 0.2.
// The name ends at the comma; C, R, O and P are the built-in shapes, and any other name must be a
// macro defined earlier in the file. A false answer ends the import, through stop in handleBlock.
bool Gerber2GCode::parseApertureDefinition (const juce::String& block, int line)
{
    if (block.length() <= 4 || block[2] != 'D')
        return false;
    int at = 3;
    const int code = readInteger (block, at);
    while (at < block.length() && (isDigit (block[at]) || block[at] == '+' || block[at] == '-'))
        ++at;
    int nameEnd = at;
    while (nameEnd < block.length() && block[nameEnd] != ',' && block[nameEnd] != '*' && block[nameEnd] != '%')
        ++nameEnd;
    const juce::String name = block.substring (at, nameEnd);
    const bool hasValues = nameEnd < block.length() && block[nameEnd] == ',';
    const double unit = metric ? 1.0 : inchSize;

    // The values after the comma, separated by 'X'.
    std::vector<juce::String> values;
    if (hasValues)
    {
        juce::StringArray list;
        list.addTokens (block.substring (nameEnd + 1), "X", "");
        for (const auto& v : list)
            values.push_back (v.trim());
    }
    const auto value = [&values] (size_t i) { return readDecimal (values[i], 0); };
    // apertures owns the shapes, while the map holds plain pointers to them. A shape whose number
    // is already taken is still stored, but no D code reaches it.
    const auto add = [this, code] (std::unique_ptr<GerberAperture> a)
    {
        a->dcode = code;
        apertureByCode.emplace (code, a.get());   // the first definition of a number wins
        apertures.push_back (std::move (a));
    };
    // The hole sizes follow the shape's own values, so their index depends on the shape: 1 for a
    // circle, 2 for a rectangle or oval, 3 for a polygon. Absent ones leave the aperture's
    // defaults.
    const auto holes = [&] (GerberAperture& a, size_t first)
    {
        if (values.size() > first)
            a.holeX = value (first) * unit;
        if (values.size() > first + 1)
            a.holeY = value (first + 1) * unit;
    };

    if (name == "C" || name == "R" || name == "O" || name == "P")
    {
        if (! hasValues || values.empty())
            return false;
        if (name == "C")
        {
            auto a = std::make_unique<GerberApertureCircle>();
            a->diameter = value (0) * unit;
            holes (*a, 1);
            add (std::move (a));
        }
        else if (name == "R" || name == "O")
        {
            if (name == "O" && values.size() < 2)
                return false;
            // A rectangle with one value is a square; an oval must give both.
            const double x = value (0) * unit, y = values.size() > 1 ? value (1) * unit : x;
            std::unique_ptr<GerberAperture> a;
            if (name == "R")
            {
                auto r = std::make_unique<GerberApertureRectangle>();
                r->sizeX = x;
                r->sizeY = y;
                a = std::move (r);
            }
            else
            {
                auto o = std::make_unique<GerberApertureOval>();
                o->sizeX = x;
                o->sizeY = y;
                a = std::move (o);
            }
            holes (*a, 2);
            add (std::move (a));
        }
        else
        {
            if (values.size() < 2)
                return false;
            const int vertices = readInteger (values[1], 0);
            if (vertices < 3 || vertices > maxRoundVertices)
                return false;
            auto a = std::make_unique<GerberAperturePoly>();
            a->diameter = value (0) * unit;
            a->vertexCount = vertices;
            // An angle, so it is not multiplied by the unit.
            if (values.size() > 2)
                a->rotation = value (2);
            holes (*a, 3);
            add (std::move (a));
        }
        return true;
    }

    const GerberApertureMacro* definition = nullptr;
    for (const auto& m : macros)
        if (m->name == name)
        {
            definition = m.get();
            break;
        }
    if (definition == nullptr)
    {
        message (withLine (";ERROR: Macro missing", line));
        return false;
    }
    // A copy is evaluated, because the result depends on this definition's parameters; the macro
    // itself stays ready for the next aperture that names it.
    auto instance = std::make_unique<GerberApertureMacro> (*definition);
    const juce::String parameters = nameEnd < block.length()
                                        ? block.substring (nameEnd + 1).trimCharactersAtStart ("*").trimCharactersAtEnd ("*")
                                        : juce::String();
    juce::String why;
    if (! instance->evaluate (parameters, metric, settings.CurveTolerance, &why))
    {
        message (withLine (";ERROR: Macro definition", line));
        // Set before the false answer: stop then adds its own line to the program but keeps this
        // fuller reason.
        failure = "the aperture macro " + codeText (name) + " of line " + juce::String (line) + " is wrong: " + why;
        return false;
    }
    add (std::move (instance));
    return true;
}

// Stores a macro under the name between "AM" and the first '*'; the body keeps that '*' as its
// first character. It is evaluated only when an aperture uses it, since its values may depend on
// the parameters. A block without '*' has no body and defines nothing.
void Gerber2GCode::parseApertureMacro (const juce::String& block)
{
    const int star = block.indexOfChar ('*');
    if (star < 0)
        return;
    const juce::String name = block.substring (2, star);
    for (const auto& m : macros)
        if (m->name == name)
            return;   // the first definition wins
    macros.push_back (std::make_unique<GerberApertureMacro> (name, block.substring (star)));
}

//==============================================================================
// The copper and the passes.

bool Gerber2GCode::CopperPaths (Paths& solution, bool usePolygons, bool useTracks, bool usePads, bool useHoles,
                                double offset, const std::function<bool (double)>& progress) const
{
    // Builds the copper as polygons grown by offset, going through the objects in file order. The
    // order matters: a clear object takes away only what was drawn before it, and a later dark one
    // can cover the place again. The use flags leave out whole kinds of objects. A false answer
    // means that progress asked to stop, and solution then holds only a part.
    solution.clear();
    const double tolerance = settings.CurveTolerance;
    // Held to the 32-bit range before the cast, which a huge tolerance would otherwise overflow.
    const auto thinning = (std::int32_t) std::min<ClipperLib::cInt> (Corvantix::ToClipperUnits (tolerance),
                                                                     std::numeric_limits<std::int32_t>::max());

    // Objects of one polarity in a row are united in one operation.
    Paths group;
    bool groupClear = false;
    // Joins the waiting group to solution, or cuts it out when the group is clear. For objects
    // dark, dark, clear, dark it runs three times: twice at a change of polarity and once at the
    // end.
    const auto flush = [&]
    {
        if (group.empty())
            return;
        ClipperLib::Clipper c;
        Paths result;
        if (! groupClear)
        {
            c.AddPaths (solution, ClipperLib::ptSubject, true);
            c.AddPaths (group, ClipperLib::ptSubject, true);
            c.Execute (ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        }
        else
        {
            c.AddPaths (solution, ClipperLib::ptSubject, true);
            c.AddPaths (group, ClipperLib::ptClip, true);
            c.Execute (ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        }
        solution.swap (result);
        Corvantix::ThinPaths (solution, thinning);
        group.clear();
    };

    const size_t count = objects.size();
    Paths paths, hole;
    for (size_t i = 0; i < count; ++i)
    {
        const GerberObject& o = *objects[i];
        paths.clear();
        if (o.kind == GerberObject::Track && useTracks)
            o.TrackToPaths (paths, offset, tolerance);
        else if (o.kind == GerberObject::Region && usePolygons)
        {
            o.OutlineToPaths (paths, offset, tolerance);
        }
        else if (o.kind == GerberObject::Flash && usePads)
        {
            o.FlashToPaths (paths, offset, tolerance);
            // The hole is cut from its own pad before the pad joins the copper, so a track that
            // runs across the hole still fills it.
            if (useHoles && ! paths.empty() && o.HoleToPaths (hole, offset, tolerance) && ! hole.empty())
            {
                ClipperLib::Clipper c;
                c.AddPaths (paths, ClipperLib::ptSubject, true);
                c.AddPaths (hole, ClipperLib::ptClip, true);
                Paths result;
                c.Execute (ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                paths.swap (result);
            }
        }
        if (! paths.empty())
        {
            // Objects that gave no paths do not get here, so a kind left out by the flags does not
            // split a group.
            if (o.clear != groupClear)
            {
                flush();
                groupClear = o.clear;
            }
            group.insert (group.end(), std::make_move_iterator (paths.begin()), std::make_move_iterator (paths.end()));
        }
        if (progress && ! progress ((double) (i + 1) / (double) count))
            return false;
    }
    // The loop flushes only at a change of polarity, so the last group is still waiting.
    flush();
    return true;
}

void Gerber2GCode::addClosedPaths (const Paths& paths, ShapeLayer& layer)
{
    for (const auto& path : paths)
    {
        if (path.empty())
            continue;
        auto poly = std::make_unique<Corvantix::Poly>();
        for (const auto& p : path)
            poly->AddVertex (Corvantix::Vertex (Corvantix::FromClipperUnits (p.X),
                                                Corvantix::FromClipperUnits (p.Y), 0.0));
        poly->Close (0.0);
        layer.AddPoly (std::move (poly));
    }
}

// Adds the outline of the copper, grown by offset, to the named layer as one of passCount passes.
// The layer is fetched first, so it exists even when there is nothing to add. A false answer means
// cancelled.
bool Gerber2GCode::addOffsetContours (ImportJob& job, bool usePolygons, bool useTracks, bool usePads, double offset,
                                      bool useHoles, int passCount, const juce::String& layerName)
{
    ShapeLayer* layer = writer.GetLayer (layerName);
    if (objects.empty() || passCount <= 0)
        return true;
    Paths solution;
    const double base = progressOffset;
    const bool finished = CopperPaths (solution, usePolygons, useTracks, usePads, useHoles, offset, [&] (double fraction)
    {
        // One pass covers 1/passCount of its stage: with steps 2, four passes and a base of 0.5,
        // half a pass reports 0.5625. The end is held at 0.99, because the program is still to be
        // written.
        return job.Progress (std::min (base + fraction / passCount / steps, 0.99));
    });
    if (! finished)
        return false;
    addClosedPaths (solution, *layer);
    return true;
}

// Fills the layers for the chosen jobs: pad marks and drills, centre lines, outlines, isolation
// passes and copper clearing. Nothing is printed here apart from messages; writeProgram picks the
// layers up by the same names. On a false answer failure tells a limit, with its reason, from a
// cancel, where it stays empty.
bool Gerber2GCode::runPasses (ImportJob& job)
{
    const auto d = options;
    // Pad marks and drills: the flashes whose aperture kind is chosen.
    const auto markOrDrill = [this] (const juce::String& name, int tool, const bool choice[5])
    {
        ShapeLayer* layer = writer.GetLayer (name);
        layer->SetTool (tool, 0.0);
        for (const auto& o : objects)
        {
            if (o->kind != GerberObject::Flash)
                continue;
            // Reported by both calls below, so such a flash leaves two messages.
            if (o->aperture == nullptr)
            {
                message (";ERROR: Aperture");
                continue;
            }
            const int kind = o->aperture->GetType();
            // The kinds from circle to polygon choose the entry kind - 2, in the order of the
            // arrays below; any other kind uses the fifth entry.
            const bool chosen = kind >= GerberAperture::circle && kind <= GerberAperture::polygon ? choice[kind - 2] : choice[4];
            if (! chosen)
                continue;
            for (const auto& p : o->points)
            {
                // A shape of a single vertex: the place of one hole for WriteDrillLayer.
                auto poly = std::make_unique<Corvantix::Poly>();
                poly->AddVertex (Corvantix::Vertex (p.x, p.y, 0.0));
                layer->AddPoly (std::move (poly));
            }
        }
    };
    const bool marks[5] = { d.MarkPadsCircle, d.MarkPadsRectangle, d.MarkPadsOval, d.MarkPadsPolygon, d.MarkPadsOther };
    const bool drills[5] = { d.DrillPadsCircle, d.DrillPadsRectangle, d.DrillPadsOval, d.DrillPadsPolygon, d.DrillPadsOther };
    markOrDrill ("MarkPads", d.MarkPadsToolNumber, marks);
    markOrDrill ("DrillPads", d.DrillPadsToolNumber, drills);

    if (d.CutModeCenterline)
    {
        ShapeLayer* layer = writer.GetLayer ("Centerline");
        layer->SetTool (d.CutModeToolNumber, d.CutModeToolDiameter);
        // The tracks are followed as drawn, without an offset and as open shapes.
        if (d.UseTracks)
            for (const auto& o : objects)
            {
                if (o->kind != GerberObject::Track || o->points.empty())
                    continue;
                auto poly = std::make_unique<Corvantix::Poly>();
                for (const auto& p : o->points)
                    poly->AddVertex (Corvantix::Vertex (p.x, p.y, 0.0));
                layer->AddPoly (std::move (poly));
            }
    }

    if (d.CutModeOutline)
    {
        ShapeLayer* layer = writer.GetLayer ("Outline");
        layer->SetTool (d.CutModeToolNumber, d.CutModeToolDiameter);
        // Each track is outlined by itself and not united with its neighbours, so the outlines of
        // crossing tracks cross as well.
        if (d.UseTracks)
            for (const auto& o : objects)
            {
                if (o->kind != GerberObject::Track)
                    continue;
                Paths paths;
                o->OutlineToPaths (paths, d.CutModeToolDiameter / 2, settings.CurveTolerance);
                addClosedPaths (paths, *layer);
            }
    }

    if (d.CutModeIsolation)
    {
        writer.GetLayer ("Isolation")->SetTool (d.CutModeToolNumber, d.CutModeToolDiameter);
        const int passes = std::max (1, d.CutModePasses);
        // Pass j lies at r + 0.8 * j * w. A tool of 0.2 gives 0.1, 0.18 and 0.26, steps of 40
        // percent of its diameter, so neighbouring passes overlap. With a diameter of 0 the width
        // 0.2 stands in; otherwise the passes would all fall on one line.
        const double r = d.CutModeToolDiameter / 2, w = r != 0.0 ? std::fabs (r) : 0.2;
        // The pass count is stored as given: held to the import's limits
        // before the first pass, and the contours they make after each one
        // (every vertex is at least one line of the program).
        if (const juce::String tooMany = ImportLimits::CheckProgramSize (passes, 0.0); tooMany.isNotEmpty())
        {
            failure = tooMany;
            return false;
        }
        for (int j = 0; j < passes; ++j)
        {
            if (! addOffsetContours (job, d.UsePolygons, d.UseTracks, d.UsePads, r + 0.8 * j * w, d.UsePadsWithHoles,
                                     passes, "Isolation"))
                return false;
            // Checked after each pass, so a run of many passes ends at the first one that makes
            // the program too large.
            if (const juce::String tooLarge = ImportLimits::CheckProgramSize (1.0, writer.GetVertexCount()); tooLarge.isNotEmpty())
            {
                failure = tooLarge;
                return false;
            }
            // With steps 2 and four passes the first pass leaves this at 0.625, the point from
            // which the next one counts.
            progressOffset = 1.0 / steps + (double) (j + 1) / passes / steps;
        }
    }

    if (d.ClearCopperEnabled && ! clearCopper (job))
        return false;
    return true;
}

// Clears the copper between the contours with parallel lines along X. The outline of the grown
// copper goes to one layer; then a sweep from the bottom to the top of its box finds where each
// line meets the outline and keeps the stretches outside it. The lines run to and fro and are
// joined where they meet. A false answer means cancelled.
bool Gerber2GCode::clearCopper (ImportJob& job)
{
    const auto& d = options;
    ShapeLayer* clean = writer.GetLayer ("ClearCopperClean");
    ShapeLayer* contour = writer.GetLayer ("ClearCopper");
    clean->SetTool (d.ClearCopperToolNumber, d.ClearCopperToolDiameter);
    contour->SetTool (d.ClearCopperToolNumber, d.ClearCopperToolDiameter);

    // With a cutter of 0.2 and a clearing tool of 1.0 the offset is 0.55: the edge of the clearing
    // tool then stays 0.05 from the copper, half the cutter's radius.
    if (! addOffsetContours (job, d.UsePolygons, d.UseTracks, d.UsePads, (d.CutModeToolDiameter / 2 + d.ClearCopperToolDiameter) / 2,
                             d.UsePadsWithHoles, 1, "ClearCopper"))
        return false;
    // Clearing sets steps to 4, so the sweep takes the last quarter.
    progressOffset = 3.0 / steps;
    if (contour->GetPolyCount() < 1)
        return true;

    POSITION low, high;
    // The bounds start inside out, so that the first shape sets them.
    low.SetHighest();
    high.SetLowest();
    contour->GetBounds (low, high);
    const double x0 = low[0] - d.ClearCopperBorder, y0 = low[1] - d.ClearCopperBorder;
    const double x1 = high[0] + d.ClearCopperBorder, y1 = high[1] + d.ClearCopperBorder;
    // Written as a negation so that bounds that are no number end here too; a negative border can
    // also turn the box inside out.
    if (! (y0 < y1))
        return true;
    const double dia = d.ClearCopperToolDiameter;
    double h = dia * 0.4 > 0.0 ? dia * 0.4 : 0.4;
    // A tool too fine for the board would lay lines without end: the step
    // grows until the box holds at most maxScanLines of them.
    h = std::max (h, (y1 - y0) / maxScanLines);
    // e shortens a stretch at both ends and g is the shortest that is kept. With a tool of 1.0 a
    // stretch of 5 becomes 4.2, while one of 0.85 shrinks to 0.05 and is dropped.
    const double e = dia * 0.4, g = dia * 0.1;

    // The contour's edges, by their lowest y, for a sweep up the box.
    struct Edge
    {
        double low, high, xk, yk, xp, yp;
    };
    std::vector<Edge> edges;
    for (int i = 0; i < contour->GetPolyCount(); ++i)
    {
        const Corvantix::Poly* poly = contour->GetPoly (i);
        const int n = poly->GetCount();
        for (int k = 0; k < n; ++k)
        {
            // The first vertex is paired with the last, which closes the outline.
            const POSITION pk = poly->GetPosition (k), pp = poly->GetPosition (k == 0 ? n - 1 : k - 1);
            if (pk[1] == pp[1])
                continue;   // horizontal edges never cross
            edges.push_back ({ std::min (pk[1], pp[1]), std::max (pk[1], pp[1]), pk[0], pk[1], pp[0], pp[1] });
        }
    }
    // Sorted by the lower end, so that the sweep takes edges in with one index that only moves
    // forward.
    std::sort (edges.begin(), edges.end(), [] (const Edge& a, const Edge& b) { return a.low < b.low; });

    // Points into edges, which must not change from here on.
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    size_t next = 0;
    Corvantix::Poly* current = nullptr;
    double fraction = 0.0;
    int lineNumber = 0;
    // The height is worked out from the line number and not summed up, so rounding does not drift
    // over many lines.
    for (double y = y0; y <= y1; y = y0 + h * ++lineNumber)
    {
        fraction += h / (y1 - y0);
        if (! job.Progress (progressOffset + fraction / steps))
            return false;

        // Edges with low < y <= high cross the line (a half-open rule: a
        // vertex at a local minimum gives none, one at a maximum two).
        while (next < edges.size() && edges[next].low < y)
            active.push_back (&edges[next++]);
        // The line only moves up, so an edge that ends below it is not needed again.
        active.erase (std::remove_if (active.begin(), active.end(), [y] (const Edge* e) { return e->high < y; }), active.end());
        crossings.clear();
        for (const Edge* edge : active)
            if (edge->low < y && y <= edge->high)
                crossings.push_back (edge->xk + (y - edge->yk) / (edge->yp - edge->yk) * (edge->xp - edge->xk));
        std::sort (crossings.begin(), crossings.end());

        // The spans outside the contours: x0 to the first crossing, the second
        // to the third, ..., the last to x1.
        const int n = (int) crossings.size();
        // Index -1 stands for the left side of the box and n for the right. Crossings at 3 and 7
        // in a box from 0 to 10 give the stretches 0 to 3 and 7 to 10; without crossings the
        // single stretch is the whole width.
        const auto at = [&] (int index) { return index < 0 ? x0 : index >= n ? x1 : crossings[(size_t) index]; };
        std::vector<std::pair<double, double>> spans;
        for (int start = -1; start < n; start += 2)
            spans.push_back ({ at (start), at (start + 1) });
        // Even lines run left to right, odd ones back, with their stretches in the reverse order,
        // so the tool need not return across the board for each line.
        const bool leftToRight = lineNumber % 2 == 0;
        if (! leftToRight)
            std::reverse (spans.begin(), spans.end());

        for (auto span : spans)
        {
            // The sides of the box are pulled in as well, not only the ends at a contour.
            double a = span.first + e, b = span.second - e;
            if (! (a < b) || b - a < g)
                continue;
            // The stretches come in the order of travel, so the first one beyond the far side ends
            // the line, while one before the near side is only skipped.
            if (leftToRight)
            {
                if (a >= x1)
                    break;
                if (b <= x0)
                    continue;
            }
            else
            {
                if (b <= x0)
                    break;
                if (a >= x1)
                    continue;
            }
            a = std::max (a, x0);
            b = std::min (b, x1);
            const double from = leftToRight ? a : b, to = leftToRight ? b : a;
            const Corvantix::Vertex* last = current != nullptr ? current->GetLastVertex() : nullptr;
            // Only X is compared: a line that starts straight above the end of the last one
            // continues the same shape with a short step up, and any other start opens a new
            // shape.
            if (last == nullptr || std::fabs (last->end[0] - from) > 0.00001)
            {
                auto poly = std::make_unique<Corvantix::Poly>();
                current = poly.get();
                clean->AddPoly (std::move (poly));
            }
            current->AddVertex (Corvantix::Vertex (from, y, 0.0));
            current->AddVertex (Corvantix::Vertex (to, y, 0.0));
        }
    }
    progressOffset = 1.0;
    return true;
}

//==============================================================================
// The program.

void Gerber2GCode::writeProgram()
{
    // Turns the layers into program text. o refers to the writer's own options, so a value set
    // here holds for what is written after it; that is why the cut height and the pause are set
    // again before each group of layers.
    const auto& d = options;
    Shapes::Options& o = writer.GetOptions();
    o.FileName = d.File.getFullPathName();
    o.OutputUnits = settings.OutputUnits == 1 ? 1 : 0;
    o.Units = 0;
    o.Mode = 0;
    o.Plane = 0;
    o.AxesXYZ = true;
    o.AxesABC = false;
    o.AxesUVW = false;
    o.Scale = 1.0;
    o.FeedSpeed = d.FeedSpeed;
    o.PlungeSpeed = d.PlungeSpeed;
    o.SafeHeightEnabled = true;
    o.SafeHeight = d.SafeHeight;
    o.StartHeight = d.StartHeight;
    // A first value; each group below sets its own.
    o.CutHeight = d.StartHeight;
    o.UseToolChange = d.UseToolChange;
    o.UseToolChangeOffset = d.UseToolChangeOffset;
    o.UseToolChangePause = false;
    o.UseSpindle = d.UseSpindle;
    o.SpindleSpeed = d.SpindleSpeed;
    o.UseFlood = d.UseFlood;
    o.UseMist = d.UseMist;
    o.BottomOff = o.TopOff = o.TopOn = o.BottomOn = Shapes::OutputGroup();

    // One mirror line for every layer of a board: the board's width, or the
    // file's own X zero.
    if (d.Mirror)
        writer.MirrorX (d.PCBSizeX > 0.0 ? d.PCBSizeX : 0.0);

    const double dia = d.ClearCopperToolDiameter;
    // Sorted after the mirroring, so the order is worked out from the positions that will be cut.
    writer.ResetLayerIterator();
    while (ShapeLayer* layer = writer.NextLayer())
    {
        if (layer->GetName() == "ClearCopperClean")
            layer->GetPolys().SortShapes (true, 1, 0.0, 1.4 * dia, 0.4 * dia, 0.4 * dia);
        else
            layer->GetPolys().SortShapes (true, 0, 0.0, 0.0, 0.0, 0.0);
    }

    // The program then holds the messages and this remark, with no start and no tool calls.
    if (writer.GetPolyCount() < 1)
    {
        message ("(no elements)");
        return;
    }

    const bool inches = settings.OutputUnits == 1;
    for (const char* name : { "MarkPads", "DrillPads", "Centerline", "Isolation", "ClearCopper" })
    {
        ShapeLayer* layer = writer.GetLayer (name);
        if (layer->GetPolyCount() < 1)
            continue;
        writer.Print (";  %-12s: Tool: %d", name, layer->GetToolNumber());
        // The pad layers are given a diameter of 0, so their lines name the tool alone.
        if (layer->GetToolDiameter() > 0.0)
        {
            writer.Print ("; Dia: ");
            // The diameters are in millimetres: with output in inches 0.2 prints as 0.0079.
            writer.PrintFixed (inches ? layer->GetToolDiameter() / 25.4 : layer->GetToolDiameter(), 4);
            writer.Print (" %s", inches ? "in" : "mm");
        }
        writer.EndLine();
    }

    writer.WriteProgramStart();
    // Marks and drills come first, then clearing, and the cuts along the copper last.
    o.CutHeight = d.MarkPadsCutHeight;
    o.UseToolChangePause = d.MarkPadsPause;
    writer.WriteDrillLayer ("MarkPads");
    o.CutHeight = d.DrillPadsCutHeight;
    o.UseToolChangePause = d.DrillPadsPause;
    writer.WriteDrillLayer ("DrillPads");
    o.CutHeight = d.ClearCopperCutHeight;
    o.UseToolChangePause = d.ClearCopperPause;
    // The contour is made whenever copper is cleared, because the lines are derived from it;
    // cutting it is a separate choice.
    if (d.ClearCopperOutline)
        writer.WriteLayer ("ClearCopper", 0);
    writer.WriteLayer ("ClearCopperClean", 0);
    // The three cut modes share one tool, height and pause.
    o.CutHeight = d.CutModeCutHeight;
    o.UseToolChangePause = d.CutModePause;
    for (const char* name : { "Centerline", "Isolation", "Outline" })
        writer.WriteLayer (name, 0);
    writer.WriteOutputsOff();
}

ImportResult Gerber2GCode::Convert (ImportJob& job)
{
    // The number of equal parts the progress is divided into: reading, isolation, the clearing
    // contour and the clearing lines. It is set before ReadFile, because ReadText divides by it.
    steps = options.ClearCopperEnabled ? 4.0 : options.CutModeIsolation ? 2.0 : 1.0;
    progressOffset = 0.0;
    const ImportResult read = ReadFile (job);
    if (! read.IsSuccess())
        return read;

    progressOffset = 1.0 / steps;
    // An empty failure is how runPasses reports a cancel, so a pass that fails for a reason must
    // set one before it answers false.
    if (! runPasses (job))
        return failure.isNotEmpty() ? ImportResult::Failed (failure) : ImportResult::Cancelled();
    if (! job.Progress (0.99))
        return ImportResult::Cancelled();
    writeProgram();
    message ("%");
    // The objects go first, because they refer to the apertures.
    objects.clear();
    apertures.clear();
    macros.clear();
    return ImportResult::Success();
}
