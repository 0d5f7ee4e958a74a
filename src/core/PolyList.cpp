/*
 * Keeps an ordered list of owned polylines: inserts and removes them under the lock, grows the
 * last one and moves the list to and from files. Points and arcs go to the back polyline, which
 * GetLastPoly makes when the list is empty, so a caller can add points without creating a polyline
 * first. Whole-list operations pass through to each Poly in list order. The shape operations empty
 * the list with TakeAll, work on the polylines they then own and hand the results back through
 * AppendAll. Pointers returned by the lookups stay owned by the list.
 */
#include "core/PolyList.h"

#include "core/Biarc.h"
#include "core/FileUtils.h"
#include "core/ReplacingFileWriter.h"

#include <juce_core/juce_core.h>

namespace Corvantix
{
PolyList::PolyList() : lock (std::make_unique<juce::ReadWriteLock>()) {}

PolyList::~PolyList()
{
    const juce::ScopedWriteLock guard (*lock);
    polys.clear();
}

void PolyList::Clear()
{
    polys.clear();
}

Poly* PolyList::GetPoly (int index) const
{
    const juce::ScopedReadLock guard (*lock);
    if (index < 0 || index >= GetCount())
        return nullptr;
    return polys[static_cast<std::size_t> (index)].get();
}

Poly* PolyList::GetLastPolyOrNull() const
{
    const juce::ScopedReadLock guard (*lock);
    return polys.empty() ? nullptr : polys.back().get();
}

Vertex* PolyList::GetLastVertex() const
{
    const juce::ScopedReadLock guard (*lock);
    return polys.empty() ? nullptr : polys.back()->GetLastVertex();
}

void PolyList::AddPoly (Poly* poly)
{
    AddPoly (std::unique_ptr<Poly> (poly));
}

void PolyList::AddPoly (std::unique_ptr<Poly> poly)
{
    if (poly == nullptr)
        return;
    const juce::ScopedWriteLock guard (*lock);
    polys.push_back (std::move (poly));
}

Poly* PolyList::GetLastPoly()
{
    {
        // The read lock is released before the write lock is requested: two threads that each kept
        // a read lock while waiting to write would block each other for ever.
        const juce::ScopedReadLock guard (*lock);
        if (! polys.empty())
            return polys.back().get();
    }
    // Two threads that both found the list empty may each append one; the
    // list's owner serialises its users.
    const juce::ScopedWriteLock guard (*lock);
    polys.push_back (std::make_unique<Poly>());
    return polys.back().get();
}

std::unique_ptr<Poly> PolyList::TakePoly (int index)
{
    const juce::ScopedWriteLock guard (*lock);
    if (index < 0 || index >= GetCount())
        return nullptr;
    auto it = polys.begin() + index;
    std::unique_ptr<Poly> taken = std::move (*it);
    // Erasing shifts the later polylines down by one index; pointers to them stay good because
    // only their owners move.
    polys.erase (it);
    return taken;
}

std::unique_ptr<Poly> PolyList::TakeFirstPoly()
{
    return TakePoly (0);
}

std::unique_ptr<Poly> PolyList::TakeLastPoly()
{
    // Taken here as well as in TakePoly, so that no other thread changes the count between reading
    // it and using it as an index. This relies on the lock being re-entrant.
    const juce::ScopedWriteLock guard (*lock);
    return TakePoly (GetCount() - 1);
}

void PolyList::RemovePoly (int index)
{
    TakePoly (index);
}

void PolyList::AddPoint (double x, double y, double z)
{
    GetLastPoly()->AddVertex (Vertex (x, y, z));
}

void PolyList::AddArcPoint (const POSITION& p, const VECTOR& centre, int direction)
{
    // The centre is ignored for a straight segment. Otherwise only the sign of direction is kept,
    // so 5 is stored as 1 and -5 as -1.
    if (direction == 0)
        GetLastPoly()->AddVertex (Vertex (p));
    else
        GetLastPoly()->AddVertex (Vertex (p, centre, direction > 0 ? 1 : -1));
}

void PolyList::AddArcPoint (int direction, double x, double y, double z, double cx, double cy, double cz)
{
    POSITION p (POSITION::Undefined());
    p.Set (x, y, z);
    AddArcPoint (p, VECTOR (cx, cy, cz), direction);
}

int PolyList::AppendBiarc (double x, double y, double z, double tx, double ty, double tz)
{
    Poly* poly = nullptr;
    {
        const juce::ScopedReadLock guard (*lock);
        if (! polys.empty())
            poly = polys.back().get();
    }
    if (poly == nullptr || poly->GetCount() < 2)
        return 0;

    const VECTOR p = poly->GetVertexFromEnd (0)->end.GetXYZ();
    const VECTOR before = poly->GetVertexFromEnd (-1)->end.GetXYZ();
    const VECTOR g (x, y, z);
    // The start tangent is the direction from the vertex before the last to the last, which is why
    // two vertices are needed. (tx, ty, tz) is a point to aim at, not a direction: for the end
    // (10, 0, 0) and the aim (10, 5, 0) the end tangent is (0, 1, 0).
    const VECTOR t1 = VECTOR::WithLength (p - before, 1.0);
    const VECTOR t2 = VECTOR::WithLength (VECTOR (tx, ty, tz) - g, 1.0);

    BiarcArc first, second;
    Biarc (first, second, p, t1, g, t2);
    poly->AddVertex (first.ToVertex (true));
    poly->AddVertex (second.ToVertex (false));
    return 1;
}

int PolyList::JoinInto (Poly* target) const
{
    if (target == nullptr)
        return 0;
    // The target must not belong to this list, because appending to it would invalidate the loop
    // over its own vertices. Its flags stay as they are.
    int copied = 0;
    for (const auto& poly : polys)
        for (const auto& v : poly->Vertices())
        {
            target->AddVertexCopy (&v);
            ++copied;
        }
    return copied;
}

void PolyList::GetBounds (POSITION& min, POSITION& max) const
{
    // An empty list leaves min at the highest and max at the lowest values.
    min.SetHighest();
    max.SetLowest();
    ExpandBounds (min, max);
}

void PolyList::ExpandBounds (POSITION& min, POSITION& max) const
{
    for (const auto& poly : polys)
        poly->GetBounds (min, max);
}

void PolyList::Translate (const POSITION& offset) { for (auto& p : polys) p->Translate (offset); }
void PolyList::MirrorX (double v) { for (auto& p : polys) p->MirrorX (v); }
void PolyList::CopyXYZToUVW() { for (auto& p : polys) p->CopyXYZToUVW(); }
void PolyList::Smooth (double tolerance) { for (auto& p : polys) p->Smooth (tolerance); }
void PolyList::InterpolateArcs (double tolerance) { for (auto& p : polys) p->InterpolateArcs (tolerance); }

int PolyList::SaveToFile (const std::wstring& path) const
{
    const juce::ScopedReadLock guard (*lock);
    ReplacingFileWriter writer (path);
    if (! writer.IsOpen())
        return 0;
    int count = 0;
    for (const auto& poly : polys)
        for (const auto& v : poly->Vertices())
        {
            writer.Write (Poly::VertexToFileLine (v, false));
            ++count;
        }
    return writer.Commit() ? count : 0;
}

int PolyList::LoadFromFile (const std::wstring& path)
{
    std::FILE* file = FOpenW (path, "r");
    if (file == nullptr)
        return 0;
    // The whole file is read and parsed before the lock is taken, so a read error leaves the list
    // unchanged and other threads wait only for the appending.
    std::string text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
        text.append (buffer, got);
    const bool readOk = std::ferror (file) == 0;
    std::fclose (file);
    if (! readOk)
        return 0;

    std::vector<Vertex> loaded;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr (start, end - start);
        start = end + 1;
        Vertex v;
        if (Poly::ParseFileLine (line.c_str(), v))
            loaded.push_back (v);
    }

    // Held over both GetLastPoly, which takes the lock again, and the appending. A file without a
    // readable line still gives an empty list one empty polyline.
    const juce::ScopedWriteLock guard (*lock);
    Poly* target = GetLastPoly();
    for (auto& v : loaded)
        target->AddVertex (v);
    return static_cast<int> (loaded.size());
}

int PolyList::SaveToDxf (const std::wstring& path, PolyDrawingWriter& writer) const
{
    const juce::ScopedReadLock guard (*lock);
    writer.Open (path);
    if (! writer.IsOpen())
        return 0;
    writer.BeginDrawing();
    for (const auto& poly : polys)
        writer.WritePoly (poly.get());
    writer.EndDrawing();
    return writer.Close() ? GetCount() : 0;
}

std::vector<std::unique_ptr<Poly>> PolyList::TakeAll()
{
    std::vector<std::unique_ptr<Poly>> taken;
    taken.swap (polys);
    return taken;
}

void PolyList::AppendAll (std::vector<std::unique_ptr<Poly>>& result)
{
    const juce::ScopedWriteLock guard (*lock);
    polys.reserve (polys.size() + result.size());
    for (auto& p : result)
        if (p != nullptr && p->GetCount() > 0)
            polys.push_back (std::move (p));
    // Nulls and empty polylines were not moved out, so this deletes them.
    result.clear();
}
} // namespace Corvantix
