// Shapes: line assembly, the layer store, the geometry over all layers and the
// preparation step. The G-code text itself is in ShapesEmit.cpp.

#include "import/writer/Shapes.h"

#include "core/NumberUtils.h"
#include "import/writer/GCodeText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double inch = 25.4;
constexpr int lineRoom = 512;   ///< the buffer; a line holds at most 511 characters

bool isDefined (double v) noexcept { return Corvantix::GeomValue::IsDefined (v); }
}

Shapes::Shapes (int outputUnits)
{
    // Any argument other than 1 becomes 0, so the writer starts in either inches or millimetres.
    options.OutputUnits = outputUnits == 1 ? 1 : 0;
    originOffset.SetZero();
    line[0] = 0;
}

Shapes::~Shapes()
{
    // The iterator refers to the map, so it goes before the map is emptied. The map holds plain
    // pointers; the layers themselves are deleted by ownedLayers.
    iterator.reset();
    layers.clear();
}

//==============================================================================
void Shapes::append (const char* text, int length)
{
    if (output == nullptr || length <= 0)
        return;
    // One byte is kept for the closing zero. With 505 characters in the line the room is 6, so a
    // 10-character text loses its last 4.
    const int room = lineRoom - 1 - lineLength;
    if (room <= 0)
        return;
    const int n = std::min (length, room);
    std::memcpy (line + lineLength, text, (size_t) n);
    lineLength += n;
    line[lineLength] = 0;
}

void Shapes::Print (const char* format, ...)
{
    if (output == nullptr || lineLength >= lineRoom - 1 || format == nullptr)
        return;
    va_list args;
    va_start (args, format);
    const int room = lineRoom - lineLength;
    const int n = std::vsnprintf (line + lineLength, (size_t) room, format, args);
    va_end (args);
    // vsnprintf returns the length the whole text would have needed, not what it stored. At 500
    // characters, a 40-character text stores 11 and returns 40; the clamp gives 511 instead of
    // 540, which would lie outside the buffer.
    if (n > 0)
        lineLength = std::min (lineLength + n, lineRoom - 1);
    line[lineLength] = 0;
}

void Shapes::PrintNumber (double value)
{
    if (output == nullptr || ! isDefined (value))
        return;
    // A number that does not fit whole is left out: a cut number would be a
    // different number. With room for the longest form it is written in place.
    if (const int room = lineRoom - lineLength; room >= 400)
    {
        lineLength += Corvantix::SPrintDoubleBuf (line + lineLength, room, value);
        line[lineLength] = 0;
        return;
    }
    char text[400];   // room for the largest double in six-decimal form
    const int n = Corvantix::SPrintDoubleBuf (text, (int) sizeof text, value);
    if (n > 0 && lineLength + n <= lineRoom - 1)
        append (text, n);
}

void Shapes::PrintFixed (double value, int decimals)
{
    if (output == nullptr || ! isDefined (value))
        return;
    const std::string text = Corvantix::FormatDouble (value, decimals, false);
    // As in PrintNumber, a number that does not fit whole is dropped rather than cut, since append
    // alone would shorten it.
    if (lineLength + (int) text.size() <= lineRoom - 1)
        append (text.data(), (int) text.size());
}

void Shapes::PrintAxisLetter (char axis)
{
    // The first, second and third coordinate (and the arc offsets I, J, K)
    // take the letters of the plane; the other axes keep theirs.
    static constexpr const char* coordinateLetters[3] = { "XYZ", "ZXY", "YZX" };
    static constexpr const char* offsetLetters[3] = { "IJK", "KIJ", "JKI" };
    // An unknown plane counts as 0. In plane 1 the first coordinate 'X' is written as Z, 'Y' as X
    // and 'Z' as Y, and 'I' becomes K in the same way.
    const int plane = options.Plane >= 0 && options.Plane <= 2 ? options.Plane : 0;
    char c = '?';
    switch (axis)
    {
        case 'X': c = coordinateLetters[plane][0]; break;
        case 'Y': c = coordinateLetters[plane][1]; break;
        case 'Z': c = coordinateLetters[plane][2]; break;
        case 'I': c = offsetLetters[plane][0]; break;
        case 'J': c = offsetLetters[plane][1]; break;
        case 'K': c = offsetLetters[plane][2]; break;
        case 'A': case 'B': case 'C': case 'U': case 'V': case 'W': c = axis; break;
        default: break;
    }
    append (&c, 1);
}

void Shapes::EndLine()
{
    // A stopped writer still empties its buffer below, so callers can go on assembling lines
    // without effect. Overflow is read only while not stopped, so this assignment cannot lift an
    // earlier stop.
    if (output != nullptr && ! stopped)
    {
        output->AddLine (line, lineLength);
        stopped = output->IsOverflowed();
    }
    lineLength = 0;
    line[0] = 0;
    if (stopCheck && ++linesSinceCheck >= stopCheckLines)
    {
        linesSinceCheck = 0;
        askStop();
    }
}

bool Shapes::askStop()
{
    // The answer is sticky: once stopped, the check is not called again. Testing stopCheck first
    // matters because calling an empty std::function throws.
    stopped = stopped || (stopCheck && stopCheck());
    return stopped;
}

void Shapes::SetStopCheck (std::function<bool()> check)
{
    // A new check also lifts the earlier stop, whether it came from a check or from overflow, and
    // starts a full count of lines.
    stopCheck = std::move (check);
    stopped = false;
    linesSinceCheck = 0;
}

double Shapes::GetUnitFactor() const noexcept
{
    // Example: a drawing in inches for a millimetre program turns 2 into 50.8. Equal units give 1.
    if (options.Units == 1 && options.OutputUnits == 0)
        return inch;
    if (options.Units == 0 && options.OutputUnits == 1)
        return 1.0 / inch;
    return 1.0;
}

//==============================================================================
ShapeLayer* Shapes::GetLayer (const juce::String& name)
{
    // The lookup yields null for an unknown name without adding an entry. The array owns the layer
    // and keeps creation order for the loops over all layers; the map only finds it by name.
    if (ShapeLayer* existing = layers[name])
        return existing;
    auto* layer = ownedLayers.add (new ShapeLayer (name));
    layers.set (name, layer);
    return layer;
}

void Shapes::ResetLayerIterator()
{
    iterator = std::make_unique<juce::HashMap<juce::String, ShapeLayer*>::Iterator> (layers);
}

ShapeLayer* Shapes::NextLayer()
{
    if (iterator == nullptr)
        ResetLayerIterator();
    // At the end this keeps returning null; ResetLayerIterator starts a new walk.
    return iterator->next() ? iterator->getValue() : nullptr;
}

int Shapes::GetPolyCount() const
{
    int n = 0;
    for (auto* layer : ownedLayers)
        n += layer->GetPolyCount();
    return n;
}

int Shapes::GetVertexCount() const
{
    int n = 0;
    for (auto* layer : ownedLayers)
        n += layer->GetVertexCount();
    return n;
}

int ShapeLayer::GetVertexCount() const
{
    int n = 0;
    for (int i = 0; i < polys.GetCount(); ++i)
        n += polys.GetPoly (i)->GetCount();
    return n;
}

//==============================================================================
void Shapes::GetBounds (POSITION& min, POSITION& max) const
{
    // The bounds start inverted, so the first vertex replaces both ends. An axis still at its
    // starting value was touched by no vertex and is made undefined below, which callers can test;
    // an empty drawing gives that on all axes.
    min.SetHighest();
    max.SetLowest();
    for (auto* layer : ownedLayers)
        layer->GetBounds (min, max);
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        if (min[i] == Corvantix::GeomValue::largest)
            min[i] = Corvantix::GeomValue::Undefined();
        if (max[i] == -Corvantix::GeomValue::largest)
            max[i] = Corvantix::GeomValue::Undefined();
    }
}

void Shapes::Translate (const POSITION& offset) { for (auto* l : ownedLayers) l->Translate (offset); }
void Shapes::MirrorX (double k) { for (auto* l : ownedLayers) l->MirrorX (k); }
void Shapes::CopyXYZToUVW() { for (auto* l : ownedLayers) l->CopyXYZToUVW(); }
void Shapes::SortShapes (bool mayReverse)
{
    std::function<bool()> shouldStop;
    // Going through askStop means a true answer during a sort also sets stopped, so the remaining
    // layers are skipped. Without a check the function stays empty and the sort asks nothing.
    if (stopCheck)
        shouldStop = [this] { return askStop(); };
    for (auto* l : ownedLayers)
        if (! stopped)
            l->SortShapes (mayReverse, shouldStop);
}
void Shapes::JoinShapes (double tolerance) { for (auto* l : ownedLayers) l->JoinShapes (tolerance); }
void Shapes::Smooth (double tolerance) { for (auto* l : ownedLayers) l->Smooth (tolerance); }
void Shapes::SegmentArcs (double tolerance) { for (auto* l : ownedLayers) l->SegmentArcs (tolerance); }

juce::String Shapes::ProcessShapes (bool path, bool stroke, bool fill, double offset, bool unite, bool round)
{
    // The first failure ends the loop; layers before it stay processed and those after it stay
    // untouched.
    for (auto* l : ownedLayers)
        if (juce::String error = l->ProcessShapes (path, stroke, fill, offset, unite, round); error.isNotEmpty())
            return "layer " + l->GetName() + ": " + error;
    return {};
}

void Shapes::AddTabs (double distance, double size, double first)
{
    for (auto* l : ownedLayers)
        l->AddTabs (distance, size, first);
}

juce::String Shapes::PrepareShapes()
{
    const Options& o = options;
    // Reversal is allowed for the first sort when shape processing is on, even if the reverse
    // option is off.
    if (o.SortShapes)
        SortShapes (o.SortReverseShapes || o.ProcessShapes);
    // A stop returns the same empty string as success; callers tell them apart with IsStopped.
    if (stopped)
        return {};

    // Joining runs whatever the options say. The tolerance is in drawing units, so it is a longer
    // distance in an inch drawing than in a millimetre one.
    JoinShapes (0.0005);

    if (o.Mode == 0 && o.ProcessShapes)
    {
        if (juce::String error = ProcessShapes (o.ShapePath, o.ShapeStroke, o.ShapeFill, o.ShapeOffset, o.ShapeUnion,
                                                o.ShapeOffsetRound);
            error.isNotEmpty())
            return error;
        // Processing returns its outlines in its own order; they are ordered
        // again unless an offset path or fill was asked for without union,
        // whose order follows the nesting of the outlines.
        const bool noOffset = std::fabs (o.ShapeOffset) < 1e-6;
        // Example: a path with offset 2 and no union keeps the order processing gave it; with
        // union, or with offset 0, it is sorted again.
        if (o.ShapeStroke || ((o.ShapePath || o.ShapeFill) && (o.ShapeUnion || noOffset)))
            SortShapes (true);
    }

    // Cleared first so that a repeated call with Origin 0 does not report the previous
    // translation.
    originOffset.SetZero();
    if (o.Origin >= 1 && o.Origin <= 5)
    {
        POSITION min, max;
        GetBounds (min, max);
        // An empty drawing has undefined bounds and is left where it is. The bounds are taken
        // after processing, since offsetting can move the outer edges.
        if (isDefined (min[0]) && isDefined (min[1]) && isDefined (max[0]) && isDefined (max[1]))
        {
            double x = 0.0, y = 0.0;
            switch (o.Origin)
            {
                case 1: x = -min[0]; y = -max[1]; break;
                case 2: x = -max[0]; y = -max[1]; break;
                // With X from 10 to 30 the shift is -20, which leaves X from -10 to 10. The other
                // cases bring one edge per axis to zero.
                case 3: x = -(min[0] + max[0]) * 0.5; y = -(min[1] + max[1]) * 0.5; break;
                case 4: x = -min[0]; y = -min[1]; break;
                default: x = -max[0]; y = -min[1]; break;
            }
            originOffset.SetX (x);
            originOffset.SetY (y);
            Translate (originOffset);
        }
    }

    // Tabs come last, so the cut pieces are neither joined again nor sorted. With distance 40 and
    // size 2, the first piece is 10 long, then come gaps of 2 and pieces of 40.
    if (o.Mode == 0 && o.TabEnabled && o.TabDistance > 0.0)
        AddTabs (o.TabDistance, o.TabSize, o.TabSize > 0.0 ? o.TabDistance * 0.25 : 0.0);
    return {};
}

//==============================================================================
POSITION Shapes::ConvertPosition (const POSITION& p) const noexcept
{
    POSITION r (p);
    const double f = GetUnitFactor();
    // Axes 3 to 5 are A, B and C, which are angles and have no length unit to convert.
    if (f != 1.0)
        for (int axis : { 0, 1, 2, 6, 7, 8 })
            r[axis] *= f;
    return r;
}

VECTOR Shapes::ConvertVector (const VECTOR& v) const noexcept
{
    const double f = GetUnitFactor();
    return { v.x * f, v.y * f, v.z * f };
}

POSITION Shapes::OutputPosition (const POSITION& drawing) const noexcept
{
    // Unit first, then Scale. The emitters compare such positions with lastPosition, so both must
    // be in program units.
    return ConvertPosition (drawing) * options.Scale;
}
