/*
 * Turns aperture shapes into point outlines about the aperture's own origin, for flashes, holes
 * and strokes. Circles and round caps take their point count from one function, so they follow the
 * same tolerance. A macro body is run statement by statement: assignments change a variable list,
 * primitives compute their fields from it through a small expression parser and append dark or
 * clear outlines to the macro's polygons. Variables stay in the file's units and a field becomes
 * millimetres only when it is read as a length. Statement order therefore matters, both for the
 * variable values and for the order of dark and clear outlines.
 */
#include "import/gerber/GerberAperture.h"

#include "import/writer/ImportNumber.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double inch = 25.4;
/** The largest whole field of a macro (a code, an exposure, a count). */
constexpr int maxFieldInteger = 1000000000;

/** (−w/2, −h/2), (−w/2, h/2), (w/2, h/2), (w/2, −h/2). */
void appendRectangle (GerberOutline& out, double w, double h)
{
    out.push_back ({ -w / 2, -h / 2 });
    out.push_back ({ -w / 2, h / 2 });
    out.push_back ({ w / 2, h / 2 });
    out.push_back ({ w / 2, -h / 2 });
}

// Turns the points counter-clockwise in place for positive degrees: (1, 0) by 90 becomes about (0,
// 1). The braces build the whole new point before it is assigned, so the new y still uses the old
// x.
void rotateAboutOrigin (GerberOutline& points, double degrees)
{
    if (degrees == 0.0 || points.empty())
        return;
    const double a = degrees * pi / 180.0, c = std::cos (a), s = std::sin (a);
    for (auto& p : points)
        p = { p.x * c - p.y * s, p.x * s + p.y * c };
}
}

int GerberRoundVertexCount (double radius, double tolerance) noexcept
{
    const double quotient = 2.0 * pi / std::acos (1.0 - tolerance / radius);
    // The quotient is NaN when the tolerance exceeds the diameter or the radius is zero, since the
    // arc cosine then gets a value below -1. Such circles take the minimum of 12, and NaN never
    // reaches the cast to int below, where it would be undefined.
    if (! (quotient == quotient) || ! (radius > 0.0) || quotient < 12.0)
        return 12;
    // A tolerance of 0 makes the quotient infinite and ends here, again before the cast.
    if (quotient >= (double) maxRoundVertices)
        return maxRoundVertices;
    return std::max (12, (int) std::ceil (quotient));
}

// Appends the points counter-clockwise from the angle 0. The first point is not repeated at the
// end, and points already in out are kept, so a caller wanting a separate contour must pass an
// empty outline.
void GerberAppendCircle (GerberOutline& out, double cx, double cy, double radius, double tolerance)
{
    const int n = GerberRoundVertexCount (radius, tolerance);
    out.reserve (out.size() + (size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double a = 2.0 * pi * i / n;
        out.push_back ({ cx + radius * std::cos (a), cy + radius * std::sin (a) });
    }
}

//==============================================================================
void GerberAperture::appendHole (GerberOutline& out, double tolerance) const
{
    // The negated test also turns away NaN. holeX alone is the diameter of a round hole; with
    // holeY above zero the two are the sides of a rectangle.
    if (! (holeX > 0.0))
        return;
    if (holeY > 0.0)
        appendRectangle (out, holeX, holeY);
    else
        GerberAppendCircle (out, 0.0, 0.0, holeX / 2, tolerance);
}

void GerberApertureCircle::GetFlashPolygon (GerberOutline& out, double tolerance) const
{
    GerberAppendCircle (out, 0.0, 0.0, diameter / 2, tolerance);
}

bool GerberApertureCircle::GetStrokePolygon (GerberOutline& out, double tolerance) const
{
    // A circle without a size has no area to sweep. The answer is false and out stays untouched,
    // so a caller must check the result before using the outline.
    if (! (diameter / 2 > 0.0))
        return false;
    GerberAppendCircle (out, 0.0, 0.0, diameter / 2, tolerance);
    return true;
}

void GerberApertureRectangle::GetFlashPolygon (GerberOutline& out, double) const
{
    appendRectangle (out, sizeX, sizeY);
}

bool GerberApertureRectangle::GetStrokePolygon (GerberOutline& out, double) const
{
    // Both sides must be positive, since a rectangle with one zero side is only a line. The flash
    // outline above makes no such test and appends its four corners for any size.
    if (! (sizeX > 0.0 && sizeY > 0.0))
        return false;
    appendRectangle (out, sizeX, sizeY);
    return true;
}

void GerberApertureOval::GetFlashPolygon (GerberOutline& out, double tolerance) const
{
    const double X = sizeX, Y = sizeY;
    // Equal sides leave no straight part, so the oval is a plain circle.
    if (X == Y)
    {
        GerberAppendCircle (out, 0.0, 0.0, X / 2, tolerance);
        return;
    }
    const bool horizontal = X > Y;
    // r is the cap radius, half the shorter side, and e the distance of each cap centre from the
    // origin. An oval of 3 by 1 has r = 0.5 and e = 1, so it reaches from -1.5 to 1.5 along X.
    const double r = (horizontal ? Y : X) / 2, e = std::fabs (X - Y) / 2;
    const int n = GerberRoundVertexCount (r, tolerance), m = n / 2;
    // First cap, on the positive side of the long axis. The straight sides are not added as such:
    // they arise between the last point of one cap and the first of the other. With n = 12 each
    // cap gets 7 points, 14 in all.
    for (int j = 0; j <= m; ++j)
    {
        const double a = 2.0 * pi * j / n;
        if (horizontal)
            out.push_back ({ e + r * std::sin (a), r * std::cos (a) });
        else
            out.push_back ({ r * std::cos (a), e + r * std::sin (a) });
    }
    // The second cap starts again at index m, because the same angle is needed about the other
    // centre; leaving it out would slant one of the straight sides.
    for (int i = m; i <= n; ++i)
    {
        const double a = 2.0 * pi * i / n;
        if (horizontal)
            out.push_back ({ -e + r * std::sin (a), r * std::cos (a) });
        else
            out.push_back ({ r * std::cos (a), -e + r * std::sin (a) });
    }
}

bool GerberApertureOval::GetStrokePolygon (GerberOutline& out, double tolerance) const
{
    if (! (sizeX / 2 > 0.0))
        return false;
    GerberAppendCircle (out, 0.0, 0.0, sizeX / 2, tolerance);
    return true;
}

void GerberAperturePoly::GetFlashPolygon (GerberOutline& out, double) const
{
    // The diameter is that of the circle through the vertices, not the distance across flats. The
    // first vertex lies at the rotation angle: 4 vertices, diameter 2 and rotation 45 begin at
    // about (0.707, 0.707).
    const double r = diameter / 2;
    for (int i = 0; i < vertexCount; ++i)
    {
        const double a = 2.0 * pi * i / vertexCount + rotation * pi / 180.0;
        out.push_back ({ r * std::cos (a), r * std::sin (a) });
    }
}

void GerberAperturePoly::GetHolePolygon (GerberOutline& out, double tolerance) const
{
    if (! (holeX > 0.0))
        return;
    if (holeY > 0.0)
    {
        // The rectangle is built apart and then inserted, because the rotation acts on a whole
        // outline and would otherwise also turn points already in out.
        GerberOutline hole;
        appendRectangle (hole, holeX, holeY);
        rotateAboutOrigin (hole, rotation);
        out.insert (out.end(), hole.begin(), hole.end());
        return;
    }
    // A round hole looks the same at any angle, so the rotation is left out. Its points begin at
    // the top, (0, r), and run counter-clockwise.
    const double r = holeX / 2;
    const int n = GerberRoundVertexCount (r, tolerance);
    for (int i = 0; i < n; ++i)
    {
        const double a = 2.0 * pi * i / n;
        out.push_back ({ -r * std::sin (a), r * std::cos (a) });
    }
}

bool GerberAperturePoly::GetStrokePolygon (GerberOutline& out, double tolerance) const
{
    if (! (diameter / 2 > 0.0))
        return false;
    // A stroke with a polygon aperture is taken as round, with the diameter of the circle through
    // its vertices; vertex count and rotation have no influence.
    GerberAppendCircle (out, 0.0, 0.0, diameter / 2, tolerance);
    return true;
}

//==============================================================================
// Macro expressions: arithmetic only.

namespace
{
// Recursive descent parser over one expression, one method per level of precedence: sum, product,
// unary, primary. Each method reads from the position "at" and leaves it behind what it consumed.
// The position is never reset, so an object serves one evaluation, and the variables are held by
// reference and must outlive it.
class Arithmetic
{
public:
    Arithmetic (const juce::String& text, const std::vector<double>& vars)
        : s (text.toStdString()), variables (vars) {}

    bool Evaluate (double& value)
    {
        // On false the value may hold a partial result and must not be used.
        if (! sum (value, 0))
            return false;
        skipBlanks();
        // Text left over is an error: "1 2" reads 1, stops at the 2 and fails.
        return at == s.size();
    }

private:
    static constexpr int maxDepth = 64;

    void skipBlanks()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
            ++at;
    }
    // Skips blanks but does not consume the character. After true, s[at] is that character, which
    // unary relies on when it reads the sign.
    bool peek (char c)
    {
        skipBlanks();
        return at < s.size() && s[at] == c;
    }

    // Terms are combined as they are read, so operators of equal rank group from the left: 1-2-3
    // is -4. Products are finished before they are added, so 2+3x4 is 14.
    bool sum (double& value, int depth)
    {
        if (! product (value, depth))
            return false;
        for (;;)
        {
            const bool plus = peek ('+'), minus = ! plus && peek ('-');
            if (! plus && ! minus)
                return true;
            ++at;
            double rhs = 0.0;
            if (! product (rhs, depth))
                return false;
            value = plus ? value + rhs : value - rhs;
        }
    }

    bool product (double& value, int depth)
    {
        if (! unary (value, depth))
            return false;
        for (;;)
        {
            const bool times = peek ('x') || peek ('X'), divide = ! times && peek ('/');
            if (! times && ! divide)
                return true;
            ++at;
            double rhs = 0.0;
            if (! unary (rhs, depth))
                return false;
            // Division by zero is not stopped here. It gives infinity or NaN, which fails the
            // macro once a primitive reads it as a number.
            value = times ? value * rhs : value / rhs;
        }
    }

    bool unary (double& value, int depth)
    {
        // Depth grows with each sign and each opening parenthesis, the two ways the parser calls
        // itself again. The limit makes a long run of either fail rather than exhaust the stack.
        if (depth > maxDepth)
            return false;
        // A sign belongs to the operand that follows, so 2x-3 is -6 and repeated signs are
        // accepted.
        if (peek ('-') || peek ('+'))
        {
            const bool negate = s[at] == '-';
            ++at;
            if (! unary (value, depth + 1))
                return false;
            if (negate)
                value = -value;
            return true;
        }
        return primary (value, depth);
    }

    bool primary (double& value, int depth)
    {
        skipBlanks();
        if (at >= s.size())
            return false;
        const char c = s[at];
        if (c == '(')
        {
            ++at;
            if (! sum (value, depth + 1) || ! peek (')'))
                return false;
            ++at;
            return true;
        }
        if (c == '$')
        {
            ++at;
            size_t digits = at;
            long long n = 0;
            // The bound on n prevents overflow. Digits beyond it stay unread, and the caller then
            // fails on them as leftover text.
            while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9' && n < 1000000)
                n = n * 10 + (s[digits++] - '0');
            if (digits == at || n < 1)
                return false;
            at = digits;
            // Variables count from 1, the vector from 0. One that was never set gives NaN rather
            // than an error, so a macro fails only if a primitive uses the result.
            value = n <= (long long) variables.size() ? variables[(size_t) n - 1] : std::nan ("");
            return true;
        }
        if ((c >= '0' && c <= '9') || c == '.')
        {
            double whole = 0.0, scale = 1.0;
            bool point = false, any = false;
            // Digits are gathered as one whole number while scale shrinks by ten for each digit
            // after the point: 1.25 becomes 125 times 0.01. A second point ends the number.
            while (at < s.size())
            {
                const char d = s[at];
                if (d == '.' && ! point)
                    point = true;
                else if (d >= '0' && d <= '9')
                {
                    any = true;
                    if (point)
                        scale /= 10.0;
                    whole = whole * 10.0 + (d - '0');
                }
                else
                    break;
                ++at;
            }
            // A lone point has no digit and is not a number.
            if (! any)
                return false;
            value = whole * scale;
            return true;
        }
        return false;   // a name, a function call, any other character
    }

    std::string s;
    const std::vector<double>& variables;
    size_t at = 0;
};

/** "+-0123456789." with a sign only first and at most one point (and, for an
    integer, none); empty counts as 0. */
bool isPlainNumber (const juce::String& t, bool integer)
{
    bool point = false;
    for (int i = 0; i < t.length(); ++i)
    {
        const juce::juce_wchar c = t[i];
        if (c == '+' || c == '-')
        {
            if (i != 0)
                return false;
        }
        else if (c == '.')
        {
            if (point || integer)
                return false;
            point = true;
        }
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Does no checking and ignores foreign characters, so the text must have passed isPlainNumber
// first. Empty text gives 0.
double plainValue (const juce::String& t)
{
    double whole = 0.0, scale = 1.0;
    bool point = false, negative = false;
    for (int i = 0; i < t.length(); ++i)
    {
        const juce::juce_wchar c = t[i];
        if (c == '-')
            negative = true;
        else if (c == '.')
            point = true;
        else if (c >= '0' && c <= '9')
        {
            if (point)
                scale /= 10.0;
            whole = whole * 10.0 + (double) (c - '0');
        }
    }
    return (negative ? -whole : whole) * scale;
}

/** A computed value as the six significant digits it keeps between statements. */
double sixDigits (double v)
{
    // Zero has no logarithm, and infinity or NaN must pass unchanged so that later checks still
    // see it.
    if (! std::isfinite (v) || v == 0.0)
        return v;
    // e is the decimal exponent of the leading digit. For 123.45678 it is 2, the scale is 1000,
    // and 123456.78 rounds to 123457, giving 123.457. A result of 2.9999999999 becomes 3 and can
    // then serve as a count.
    const double e = std::floor (std::log10 (std::fabs (v)));
    const double scale = std::pow (10.0, 5.0 - e);
    const double r = std::round (v * scale) / scale;
    // For a tiny value the scale can overflow and r is no longer finite; the value is then kept
    // unrounded.
    return std::isfinite (r) ? r : v;
}

// One field of a primitive. A written number is integral only if it has no point, so 1.0 is not; a
// computed one is integral if its value is whole.
struct Field
{
    double value = 0.0;
    bool integral = false;
};

/** The circle, bar and box outlines of the primitives. */
void box (GerberOutline& out, double cx, double cy, double w, double h)
{
    // Corners run counter-clockwise, the opposite way to appendRectangle.
    out.push_back ({ cx - w / 2, cy - h / 2 });
    out.push_back ({ cx + w / 2, cy - h / 2 });
    out.push_back ({ cx + w / 2, cy + h / 2 });
    out.push_back ({ cx - w / 2, cy + h / 2 });
}
}

bool GerberEvaluateArithmetic (const juce::String& text, const std::vector<double>& variables, double& value)
{
    Arithmetic a (text, variables);
    return a.Evaluate (value);
}

//==============================================================================
GerberApertureMacro::GerberApertureMacro (const juce::String& n, const juce::String& b) : name (n), body (b) {}


// Appends to polygons and never clears it, so a second call adds to the first one's outlines. On
// failure the outlines of earlier statements remain, and why, if given, receives the reason.
bool GerberApertureMacro::evaluate (const juce::String& parameters, bool metric, double tolerance, juce::String* why)
{
    const auto fail = [why] (const juce::String& reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };

    std::vector<double> variables;
    if (parameters.isNotEmpty())
    {
        juce::StringArray list;
        list.addTokens (parameters, "X", "");
        for (const auto& p : list)
        {
            const juce::String t = p.trim();
            // The parameters 1.5X0.8 set $1 to 1.5 and $2 to 0.8. They are not converted to
            // millimetres, because a variable may as well be an angle or a count.
            variables.push_back (isPlainNumber (t, false) ? plainValue (t) : std::nan (""));
        }
    }

    // The outer separators are removed first, since an empty statement between two of them is an
    // error. A body with nothing else is valid and adds no outline.
    const juce::String text = body.trimCharactersAtStart ("*").trimCharactersAtEnd ("*");
    if (text.isEmpty())
        return true;
    juce::StringArray statements;
    statements.addTokens (text, "*", "");

    const double unit = metric ? 1.0 : inch;
    for (const juce::String& raw : statements)
    {
        const juce::String statement = raw.trim();
        // Tested before the statement is split, so free text in a comment is never parsed.
        if (statement.startsWithChar ('0'))
            continue;   // a comment
        if (statement.isEmpty())
            return fail ("an empty statement");
        juce::StringArray texts;
        texts.addTokens (statement, ",", "");
        for (auto& t : texts)
            t = t.trim();

        // An empty first field passes as a plain number, hence the second test. Anything that is
        // no whole number must be an assignment, such as $3=$1x2.
        if (! isPlainNumber (texts[0], true) || texts[0].isEmpty())
        {
            // $n=expression
            if (! texts[0].startsWithChar ('$') || ! statement.containsChar ('='))
                return fail ("the statement \"" + statement + "\" is neither a primitive nor an assignment");
            juce::StringArray parts;
            parts.addTokens (statement, "=", "");
            if (parts.size() != 2)
                return fail ("the assignment \"" + statement + "\" is malformed");
            const juce::String target = parts[0].trim().substring (1);
            long long number = 0;
            int digits = 0;
            while (digits < target.length() && target[digits] >= '0' && target[digits] <= '9' && number < 100000)
                number = number * 10 + (target[digits++] - '0');
            // Variables run up to $99999, which also limits how far the list below can grow.
            if (digits == 0 || number < 1 || number >= 100000)
                return fail ("the assignment \"" + statement + "\" names no variable from $1 on");
            double value = 0.0;
            if (! GerberEvaluateArithmetic (parts[1].trim(), variables, value))
                return fail ("the expression \"" + parts[1].trim() + "\" is not arithmetic");
            // The list grows only after the expression was computed, so a new variable used in its
            // own assignment is still NaN. Gaps become 0: with two parameters, assigning $5 sets
            // $3 and $4 to 0.
            if ((size_t) number > variables.size())
                variables.resize ((size_t) number, 0.0);
            variables[(size_t) number - 1] = sixDigits (value);
            continue;
        }

        int code = 0;
        if (! ImportNumber::ToInt (plainValue (texts[0]), -maxFieldInteger, maxFieldInteger, code))
            return fail ("the primitive code of \"" + statement + "\" is beyond any code");
        // Reached by a zero written with a sign, such as +0, which the test for a leading 0 does
        // not catch.
        if (code == 0)
            continue;

        // The fields' values: plain numbers as written, the others computed.
        std::vector<Field> fields ((size_t) texts.size());
        // Index 0 is the primitive code, so field i of the statement stays at index i.
        for (int i = 1; i < texts.size(); ++i)
        {
            Field& f = fields[(size_t) i];
            if (isPlainNumber (texts[i], false))
            {
                f.value = plainValue (texts[i]);
                f.integral = isPlainNumber (texts[i], true);
            }
            else
            {
                double v = 0.0;
                if (! GerberEvaluateArithmetic (texts[i], variables, v))
                    return fail ("the expression \"" + texts[i] + "\" is not arithmetic");
                f.value = sixDigits (v);
                f.integral = std::isfinite (f.value) && f.value == std::floor (f.value);
            }
        }
        const int count = texts.size();
        bool bad = false;
        // A numeric field: 0 when missing (for primitives without a count rule).
        const auto number = [&] (int i)
        {
            if (i >= count)
                return 0.0;
            // Sets a flag instead of failing at once. Each primitive reads its fields first and
            // tests the flag before it adds the outline or uses the values.
            if (! std::isfinite (fields[(size_t) i].value))
                bad = true;
            return fields[(size_t) i].value;
        };
        // A whole field (an exposure, a count): one that is no number or
        // lies beyond any count fails the macro.
        const auto integer = [&] (int i)
        {
            int v = 0;
            if (i < count && (! fields[(size_t) i].integral || ! ImportNumber::ToInt (number (i), -maxFieldInteger, maxFieldInteger, v)))
                bad = true;
            return v;
        };
        // For sizes and positions only; rotations must use number, or an inch file would multiply
        // the angle by 25.4.
        const auto length = [&] (int i) { return number (i) * unit; };

        // Marks where this statement's outlines begin, so the rotation at the end leaves those of
        // earlier statements alone.
        const size_t firstNew = polygons.size();
        double rotation = 0.0;
        // The reference points into the vector and is invalid after the next add, so an outline
        // must be filled before another one is begun.
        const auto add = [this] (bool dark) -> GerberOutline&
        {
            polygons.push_back ({ {}, dark });
            return polygons.back().points;
        };

        // In the cases below, break leads to the rotation, while continue skips to the next
        // statement. A primitive with the wrong number of fields is skipped this way without
        // failing the macro.
        switch (code)
        {
            case 1:   // circle
            {
                if (count != 5 && count != 6)
                    continue;
                const bool dark = integer (1) != 0;
                const double d = length (2), cx = length (3), cy = length (4);
                // The rotation is optional for a circle. It still matters when given, as it moves
                // a centre that is off the origin.
                rotation = count == 6 ? number (5) : 0.0;
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                GerberAppendCircle (add (dark), cx, cy, d / 2, tolerance);
                break;
            }
            case 2:
            case 20:   // vector line
            {
                if (count != 8)
                    continue;
                const bool dark = integer (1) != 0;
                const double w = length (2), sx = length (3), sy = length (4), ex = length (5), ey = length (6);
                rotation = number (7);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                if (sx == ex && sy == ey)
                    continue;   // no direction: nothing to draw
                double a = std::atan2 (ey - sy, ex - sx);
                if (a < 0.0)
                    a += 2.0 * pi;
                const double h = w / 2, s = std::sin (a), c = std::cos (a);
                GerberOutline& p = add (dark);
                // The strip is the line shifted by half the width to either side, with flat ends
                // that do not pass the end points. From (0, 0) to (10, 0) with width 2 the corners
                // are (0, -1), (10, -1), (10, 1) and (0, 1).
                p.push_back ({ sx + s * h, sy - c * h });
                p.push_back ({ ex + s * h, ey - c * h });
                p.push_back ({ ex - s * h, ey + c * h });
                p.push_back ({ sx - s * h, sy + c * h });
                break;
            }
            case 4:   // outline
            {
                if (count < 6)
                    continue;
                const bool dark = integer (1) != 0;
                const int n = integer (2);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                if (n < 0)
                    return fail ("the outline \"" + statement + "\" has no vertices");
                // The outline has n + 1 points, the start being repeated at the end. For n = 4 the
                // coordinates fill fields 3 to 12 and the rotation is field 13, so 14 fields are
                // needed. The largest n, 1000000000, keeps 2 * n + 5 within int, and the test
                // bounds the loop by the fields present.
                if (count <= 2 * n + 5)
                    return fail ("the outline \"" + statement + "\" lacks its rotation");
                GerberOutline& p = add (dark);
                for (int k = 0; k <= n; ++k)
                    p.push_back ({ length (3 + 2 * k), length (4 + 2 * k) });
                rotation = number (2 * n + 5);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                break;
            }
            case 5:   // regular polygon
            {
                if (count != 7)
                    continue;
                const bool dark = integer (1) != 0;
                const int n = integer (2);
                const double cx = length (3), cy = length (4), d = length (5);
                rotation = number (6);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                GerberOutline& p = add (dark);
                for (int i = 0; i < std::min (n, maxRoundVertices); ++i)
                {
                    const double a = 2.0 * pi * i / n;
                    p.push_back ({ cx + d / 2 * std::cos (a), cy + d / 2 * std::sin (a) });
                }
                break;
            }
            case 6:   // moiré
            {
                const double cx = length (1), cy = length (2), outer = length (3), thickness = length (4),
                             gap = length (5);
                const int rings = integer (6);
                const double crossThickness = length (7), crossLength = length (8);
                rotation = number (9);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                if (outer > 0.0 && thickness > 0.0 && gap > 0.0 && rings > 0)
                {
                    // Rings are made from full discs, dark and clear in turn, each smaller than
                    // the last, so their order must be kept. Outer diameter 5, thickness 0.5 and
                    // gap 0.25 give radii 2.5 dark, 2.0 clear, 1.75 dark, until the radius or the
                    // limit runs out.
                    double r = outer / 2;
                    const int limit = std::min (2 * rings, 20000);
                    for (int j = 0; j < limit && r > 0.0; ++j)
                    {
                        GerberAppendCircle (add (j % 2 == 0), cx, cy, r, tolerance);
                        r -= j % 2 == 0 ? thickness : gap;
                    }
                }
                // Missing fields read as 0, so a statement that ends before the cross hair draws
                // only rings.
                if (crossThickness > 0.0 && crossLength > 0.0)
                {
                    box (add (true), cx, cy, crossThickness, crossLength);
                    box (add (true), cx, cy, crossLength, crossThickness);
                }
                break;
            }
            case 7:   // thermal
            {
                const double cx = length (1), cy = length (2), outer = length (3), inner = length (4), gap = length (5);
                rotation = number (6);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                // The last condition requires ring to remain beside the gaps: at 45 degrees a
                // point of the outer circle lies outer / (2√2) from each axis, and bars at least
                // twice that wide would cover the disc.
                if (! (inner > 0.0 && outer > inner && outer / std::sqrt (2.0) > gap))
                    continue;
                GerberAppendCircle (add (true), cx, cy, outer / 2, tolerance);
                // The same measure for the hole. With inner 1 and gap 0.8, 0.707 is not above 0.8,
                // so the crossing bars already cover the hole and a clear disc would add nothing.
                if (inner / std::sqrt (2.0) > gap)
                    GerberAppendCircle (add (false), cx, cy, inner / 2, tolerance);
                if (gap > 0.0)
                {
                    // The bars are 0.05 mm longer than the outer diameter, 0.025 at each end, so
                    // they cut fully through the edge of the ring.
                    box (add (false), cx, cy, gap, outer + 0.05);
                    box (add (false), cx, cy, outer + 0.05, gap);
                }
                break;
            }
            case 21:   // rectangle about its centre
            case 22:   // rectangle from its lower left corner
            {
                if (count != 7)
                    continue;
                const bool dark = integer (1) != 0;
                const double w = length (2), h = length (3), x = length (4), y = length (5);
                rotation = number (6);
                if (bad)
                    return fail ("a field of \"" + statement + "\" is not a number");
                if (code == 21)
                    box (add (dark), x, y, w, h);
                else
                    box (add (dark), x + w / 2, y + h / 2, w, h);
                break;
            }
            default:
                continue;   // a primitive this reader does not know
        }

        // Every primitive turns about the macro's origin.
        for (size_t i = firstNew; i < polygons.size(); ++i)
            rotateAboutOrigin (polygons[i].points, rotation);
    }
    return true;
}
