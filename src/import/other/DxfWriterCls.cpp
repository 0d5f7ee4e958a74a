/*
 * Writes a DXF drawing as pairs of group code and value, partly by hand and partly through
 * dxflib's table and block helpers, with one group writer carrying both into a replacing file.
 * Open creates the file and then the writer, and the drawing calls do nothing while there is no
 * writer. BeginDrawing leaves the entities section open, the polyline calls add to it, and
 * EndDrawing ends it. Only Close commits the file; the other ways of letting go of it drop the
 * drawing.
 */
#include "import/other/DxfWriterCls.h"

#include "core/NumberUtils.h"
#include "core/Poly.h"
#include "core/ReplacingFileWriter.h"
#include "core/SegmentGeometry.h"

#include <dl_attributes.h>
#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <cmath>
#include <string>

namespace Corvantix
{
namespace
{
    /** The group writer behind the dxflib calls: the same text as dxflib's own
        ASCII writer, but into the replacing file writer (whose errors are
        seen when the drawing is closed) and with locale-free numbers. The base
        class is given no file name, so its own stream stays closed. */
    class GroupWriter : public DL_WriterA
    {
    public:
        explicit GroupWriter (ReplacingFileWriter& out)
            : DL_WriterA ("", DL_Codes::AC1009), file (out) {}

        void dxfReal (int gc, double value) const override
        {
            // Sixteen decimals, then trailing zeros cut down to one fraction digit.
            std::string text = FormatDouble (value, 16, false);
            const std::size_t dot = text.find ('.');
            if (dot != std::string::npos)
            {
                // Keeps at least one digit after the point, then moves the end past each later
                // digit that is not zero: 2.0000 becomes 2.0 and 0.1250 becomes 0.125.
                std::size_t end = dot + 2;
                for (std::size_t i = dot + 1; i < text.size(); ++i)
                    if (text[i] != '0')
                        end = i + 1;
                // With no digit after the point, end would lie beyond the text, and resizing to it
                // would append null characters.
                if (end < text.size())
                    text.resize (end);
            }
            dxfString (gc, text);
        }

        void dxfInt (int gc, int value) const override { Group (gc, IntText (value)); }

        void dxfHex (int gc, int value) const override
        {
            static const char digits[] = "0123456789ABCDEF";
            // The shift must work on an unsigned value: a negative int would keep its sign bits
            // and never reach 0. So -1 is written as FFFFFFFF, and 31 gives F, then 1 in front of
            // it: 1F. The loop runs at least once, so 0 is written as "0".
            std::uint32_t u = static_cast<std::uint32_t> (value);
            std::string text;
            do
            {
                text.insert (text.begin(), digits[u & 0xFu]);
                u >>= 4;
            } while (u != 0);
            Group (gc, text);
        }

        // A null text still writes its group with an empty value line, so codes and values stay
        // paired.
        void dxfString (int gc, const char* value) const override { Group (gc, value != nullptr ? value : ""); }
        void dxfString (int gc, const std::string& value) const override { Group (gc, value); }

    private:
        static std::string IntText (long long value)
        {
            const bool negative = value < 0;
            // Negating in unsigned arithmetic also works for the smallest value, which has no
            // positive counterpart. For -42, u is 42 and the sign is put in front at the end.
            unsigned long long u = negative ? 0ull - static_cast<unsigned long long> (value) : static_cast<unsigned long long> (value);
            std::string text;
            do
            {
                text.insert (text.begin(), static_cast<char> ('0' + u % 10));
                u /= 10;
            } while (u != 0);
            if (negative)
                text.insert (text.begin(), '-');
            return text;
        }

        void Group (int gc, const std::string& value) const
        {
            // The group code is padded to three characters: "  0", " 62", "999".
            std::string text = gc < 10 ? "  " : (gc < 100 ? " " : "");
            text += IntText (gc);
            text += '\n';
            text += value;
            text += '\n';
            file.Write (text);
        }

        // Held by reference, so the const overrides can still write through it; the file must
        // outlive this writer.
        ReplacingFileWriter& file;
    };

    const char* const feedLayer = "Feed";
}

struct DxfWriterCls::Impl
{
    DL_Dxf dxf;
    std::unique_ptr<ReplacingFileWriter> file;
    // Declared after file so that it is destroyed before the file it refers to.
    std::unique_ptr<GroupWriter> writer;

    // Starts an entity that stays open: the caller writes the vertices next and ends them with a
    // SEQEND group. Group 66 announces those vertices, and of the point in 10, 20 and 30 only the
    // elevation carries meaning.
    void PolylineHeader (int flags, double elevation)
    {
        GroupWriter& w = *writer;
        w.dxfString (0, "POLYLINE");
        w.dxfString (8, feedLayer);
        w.dxfInt (62, 7);
        w.dxfString (6, "BYLAYER");
        w.dxfInt (66, 1);
        w.dxfInt (70, flags);
        w.dxfReal (10, 0.0);
        w.dxfReal (20, 0.0);
        w.dxfReal (30, elevation);
    }

    void VertexEntity (double x, double y, double z, double bulge, int flags)
    {
        GroupWriter& w = *writer;
        w.dxfString (0, "VERTEX");
        w.dxfString (8, feedLayer);
        w.dxfReal (10, x);
        w.dxfReal (20, y);
        w.dxfReal (30, z);
        // A missing group 42 means a straight segment, so a bulge this close to 0 is left out.
        if (std::fabs (bulge) > 1e-10)
            w.dxfReal (42, bulge);
        if (flags > 0)
            w.dxfInt (70, flags);
    }
};

DxfWriterCls::DxfWriterCls()
    : impl (std::make_unique<Impl>())
{
}

DxfWriterCls::~DxfWriterCls() = default;

bool DxfWriterCls::Open (const std::wstring& path)
{
    // A drawing still open is dropped here without a commit, its writer before its file. If the
    // new file cannot be opened, no writer exists and IsOpen stays false.
    impl->writer.reset();
    impl->file = std::make_unique<ReplacingFileWriter> (path);
    if (! impl->file->IsOpen())
    {
        impl->file.reset();
        return false;
    }
    // dxflib picks the dialect of its table and block writers in out(); an
    // empty name opens no file and leaves only that choice behind.
    delete impl->dxf.out ("", DL_Codes::AC1009);
    // Created last, because the writer's presence is what marks the drawing as open.
    impl->writer = std::make_unique<GroupWriter> (*impl->file);
    return true;
}

bool DxfWriterCls::IsOpen() const noexcept
{
    return impl->writer != nullptr;
}

void DxfWriterCls::BeginDrawing()
{
    if (! IsOpen())
        return;
    GroupWriter& w = *impl->writer;
    DL_Dxf& dxf = impl->dxf;

    w.dxfString (999, "Corvantix");
    w.sectionHeader();
    w.dxfString (9, "$ACADVER");
    w.dxfString (1, "AC1009");
    w.sectionEnd();

    w.sectionTables();
    dxf.writeVPort (w);

    // The argument is the number of entries the table announces; change it together with the
    // entries below. The same holds for the layer table.
    w.tableLinetypes (3);
    dxf.writeLinetype (w, DL_LinetypeData ("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dxf.writeLinetype (w, DL_LinetypeData ("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype (w, DL_LinetypeData ("BYBLOCK", "", 0, 0, 0.0));
    w.tableEnd();

    w.tableLayers (3);
    // "Feed" must match feedLayer, since the polylines are put on that layer by name. The layers
    // use the CONTINUOUS line type defined above.
    const struct { const char* name; int colour; } layers[] = { { "0", 3 }, { "Feed", 7 }, { "Traverse", 4 } };
    for (const auto& layer : layers)
        dxf.writeLayer (w, DL_LayerData (layer.name, 0),
                        DL_Attributes (layer.name, layer.colour, 100, "CONTINUOUS", 1.0));
    w.tableEnd();

    // The table announces no entries although one style follows, as the
    // drawings have always done.
    w.tableStyle (0);
    dxf.writeStyle (w, DL_StyleData ("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    w.tableEnd();

    dxf.writeView (w);
    dxf.writeUcs (w);

    w.tableAppid (1);
    dxf.writeAppid (w, "ACAD");
    dxf.writeAppid (w, "Corvantix");
    w.tableEnd();

    dxf.writeDimStyle (w, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord (w);
    w.tableEnd();
    w.sectionEnd();

    w.sectionBlocks();
    for (const char* block : { "*Model_Space", "*Paper_Space", "*Paper_Space0" })
    {
        // Each block is ended as soon as it is begun, so it is defined with no content.
        dxf.writeBlock (w, DL_BlockData (block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock (w, block);
    }
    w.sectionEnd();

    // Left open on purpose: the polylines follow here, and EndDrawing writes the matching ENDSEC.
    w.sectionEntities();
}

void DxfWriterCls::WritePolyline (std::vector<std::unique_ptr<DxfVertex>>& vertices, bool flat)
{
    if (! IsOpen() || vertices.empty())
        return;
    // Flag 8 marks a 3D polyline and goes with flag 32 on its vertices; both are 0 for a flat one.
    // A null first vertex gives elevation 0, and null vertices are skipped below.
    impl->PolylineHeader (flat ? 0 : 8, flat && vertices.front() != nullptr ? vertices.front()->z : 0.0);
    for (auto& v : vertices)
    {
        if (v == nullptr)
            continue;
        v->flags = flat ? 0 : 32;
        impl->VertexEntity (v->x, v->y, v->z, v->bulge, v->flags);
    }
    impl->writer->dxfString (0, "SEQEND");
}

void DxfWriterCls::WritePoly (const Poly* poly)
{
    if (! IsOpen() || poly == nullptr || poly->GetCount() == 0)
        return;

    const int count = poly->GetCount();
    // One arc makes the whole polyline flat, because a bulge has its meaning in 2D polylines.
    bool flat = false;
    for (int i = 0; i < count; ++i)
        if (poly->GetVertex (i)->direction != 0)
            flat = true;

    auto at = [poly] (int i) { return POSITION::UndefinedAsZero (poly->GetVertex (i)->end); };

    impl->PolylineHeader (flat ? 0 : 8, flat ? at (0).Get (2) : 0.0);
    const int vertexFlags = flat ? 0 : 32;

    // A vertex describes the arc that ends at it; DXF stores the bulge on the
    // vertex where the arc starts.
    for (int i = 0; i + 1 < count; ++i)
    {
        // With vertices A, B and C, where B ends an arc and C a straight line, A is written with
        // the arc's bulge and B with 0.
        const POSITION p = at (i);
        const Vertex& next = *poly->GetVertex (i + 1);
        double bulge = 0.0;
        if (next.direction != 0)
        {
            const POSITION q = at (i + 1);
            ArcBulge (next.direction, bulge, p.Get (0), p.Get (1), q.Get (0), q.Get (1), next.centre.x, next.centre.y);
            // An arc whose bulge comes out infinite or not a number is written as a straight
            // segment.
            if (! std::isfinite (bulge))
                bulge = 0.0;
        }
        impl->VertexEntity (p.Get (0), p.Get (1), p.Get (2), bulge, vertexFlags);
    }
    if (count >= 2)
    {
        // No segment leaves the last vertex, so it has no next vertex to look at and its bulge is
        // 0.
        const POSITION p = at (count - 1);
        impl->VertexEntity (p.Get (0), p.Get (1), p.Get (2), 0.0, vertexFlags);
    }
    impl->writer->dxfString (0, "SEQEND");
}

void DxfWriterCls::EndDrawing()
{
    if (! IsOpen())
        return;
    // Ends the entities section begun by BeginDrawing. The writer stays open, so the file still
    // needs Close.
    impl->writer->dxfString (0, "ENDSEC");
    impl->writer->dxfString (0, "EOF");
}

bool DxfWriterCls::Close()
{
    if (! IsOpen())
        return false;
    // The writer goes first because it refers to the file. The result of Commit is kept in ok, as
    // the file object is freed before the return; a second Close then finds nothing open and
    // returns false.
    impl->writer.reset();
    const bool ok = impl->file->Commit();
    impl->file.reset();
    return ok;
}

void DxfWriterCls::Discard()
{
    // The same release order as in Close, but without Commit, so the target is not replaced.
    impl->writer.reset();
    impl->file.reset();
}
} // namespace Corvantix
