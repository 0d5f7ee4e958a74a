// The 3D view's pure geometry: the camera's matrices and mouse gestures, the
// mesh builders, the stroke font, the highlight spans of the toolpath
// blocks and the dotted furniture of the scene. No GL.
#include "settings/SettingsStruct.h"
#include "support/gui/LookFixture.h"
#include "view3d/geometry/MeshData.h"
#include "view3d/geometry/SceneLayout.h"
#include "view3d/geometry/StrokeFont.h"
#include "view3d/geometry/ToolpathSpans.h"
#include "view3d/geometry/ViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// Leaves all but the window size and the field of view at the camera's defaults. With 0.1 radians
// about 1000.8 units are visible in height, so a 500-pixel view shows about 2 units per pixel.
ViewCamera topCamera (int w = 500, int h = 500, float fov = 0.1f)
{
    ViewCamera c;
    c.width = w;
    c.height = h;
    c.fieldOfView = fov;
    return c;
}

// Returns the pixel through px and py because ASSERT_TRUE needs a function that returns void. If
// Project fails, the test is marked as failed but the caller goes on with the old values.
void pixelOf (const ViewCamera& c, float x, float y, float z, float& px, float& py)
{
    const float p[3] = { x, y, z };
    ASSERT_TRUE (c.Project (p, px, py));
}
} // namespace

TEST (ViewCamera, OrthographicViewShowsTheHeightOfItsFieldOfView)
{
    auto c = topCamera();
    // The visible height is twice the distance times the tangent of half the angle: 20000 * tan
    // (0.05) = 1000.83. FieldOfViewForSize must undo this exactly, since zoom and pan tests set
    // the view by its size.
    EXPECT_NEAR (c.SizeForFieldOfView(), 2.0 * 10000.0 * std::tan (0.05), 0.05);
    EXPECT_NEAR (c.SizeForFieldOfView(), 1000.8, 0.1);
    EXPECT_NEAR (c.FieldOfViewForSize (c.SizeForFieldOfView()), 0.1f, 1e-6);

    // Seen from the top, +X goes right and +Y up; half the visible height
    // from the centre reaches the window's top edge.
    float x, y;
    pixelOf (c, 0, 0, 0, x, y);
    EXPECT_NEAR (x, 250.0f, 0.01f);
    EXPECT_NEAR (y, 250.0f, 0.01f);
    // Half the height is about 500.4 units or 250 pixels, so the point lands at x 250 + 250 = 500
    // and y 250 - 250 = 0; pixel rows count downwards.
    const float half = c.SizeForFieldOfView() / 2.0f;
    pixelOf (c, half, half, 0, x, y);
    EXPECT_NEAR (x, 500.0f, 0.05f);
    EXPECT_NEAR (y, 0.0f, 0.05f);
    // A wider window shows more in X only.
    c.width = 1000;
    // The scale comes from the height, so the same point is still 250 pixels from the centre,
    // which has moved to 500: 500 + 250 = 750.
    pixelOf (c, half, 0, 0, x, y);
    EXPECT_NEAR (x, 750.0f, 0.05f);
}

TEST (ViewCamera, ViewMatrixCentresRotatesScalesAndPans)
{
    auto c = topCamera();
    c.centre[0] = 100.0f;
    float x, y;
    pixelOf (c, 100, 0, 0, x, y);
    EXPECT_NEAR (x, 250.0f, 0.01f) << "the centre is moved to the middle";

    // The front view turns the scene by -90 degrees about X: +Z is up on the screen.
    c = topCamera();
    // The turn takes Z 100 to Y 100, about 50 pixels above the centre, at y 200. The check asks
    // for at least 40 pixels, enough to tell up from down without fixing the scale.
    c.angles[0] = -1.5707964f;
    pixelOf (c, 0, 0, 100, x, y);
    EXPECT_NEAR (x, 250.0f, 0.05f);
    EXPECT_LT (y, 250.0f - 40.0f);
    // A mirrored model scale flips X.
    c = topCamera();
    c.modelScale[0] = -1.0f;
    pixelOf (c, 100, 0, 0, x, y);
    EXPECT_LT (x, 250.0f);
    // Pan after the rotation: panning by +10 moves the scene 10 units left.
    c = topCamera();
    c.pan[0] = 10.0f;
    pixelOf (c, 10, 0, 0, x, y);
    EXPECT_NEAR (x, 250.0f, 0.01f);
}

TEST (ViewCamera, ProjectionModesAndTheirFallbacks)
{
    auto c = topCamera();
    c.projectionMode = 2;
    // The -1 in the bottom row puts -z into w, which makes distant points smaller after the
    // divide.
    const auto frustum = c.GetProjectionMatrix();
    EXPECT_FLOAT_EQ (frustum.At (3, 2), -1.0f) << "a perspective divide";
    // A frustum cannot be built with its near plane at 0, so the matrix falls back to the identity
    // instead of holding infinities.
    c.nearPlane = 0.0f;
    const auto identity = c.GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (identity.m[i], Matrix4f::Identity().m[i]);
    // A mode without a projection of its own gives 1 in the first element, as the identity does.
    // The near plane is still 0 from the step above.
    c.projectionMode = 5;
    EXPECT_FLOAT_EQ (c.GetProjectionMatrix().m[0], 1.0f);
}

TEST (CameraGestures, DragsAndWheelFollowTheirRules)
{
    auto c = topCamera (500, 500, 0.1f);
    // A horizontal drag changes only angles[1] and a vertical one angles[0], at 0.005 radians per
    // pixel: 100 * 0.005 = 0.5 and -20 * 0.005 = -0.1. The angles add up from call to call.
    CameraGestures::Rotate (c, 100, 0);
    EXPECT_NEAR (c.angles[1], 0.5f, 1e-6) << "100 pixels right turn the Y angle by 0.5 radians";
    EXPECT_FLOAT_EQ (c.angles[0], 0.0f);
    CameraGestures::Rotate (c, 0, -20);
    EXPECT_NEAR (c.angles[0], -0.1f, 1e-6);

    // A visible height of 1000 units in a 500-pixel view: 2 units per pixel.
    c = topCamera (500, 500, c.FieldOfViewForSize (1000.0f));
    // Pan is subtracted from the scene, so its signs look reversed. Dragging 3 pixels down must
    // move the scene 6 units down, which takes pan[1] to +6; 5 pixels right take pan[0] to -10.
    CameraGestures::Pan (c, 0, 3);
    EXPECT_NEAR (c.pan[1], 6.0f, 1e-3);
    CameraGestures::Pan (c, 5, 0);
    EXPECT_NEAR (c.pan[0], -10.0f, 1e-3) << "the scene follows the pointer";

    float f = 0.1f;
    // The result fits a division by 1.1 at each step: 0.1 / 1.1^10 = 0.03855. Zoom takes and
    // returns the angle and changes no camera, so the loop feeds its own result back.
    for (int i = 0; i < 10; ++i)
        f = CameraGestures::Zoom (f, 1.0f);
    EXPECT_NEAR (f, 0.0386, 1e-4);
    EXPECT_FLOAT_EQ (CameraGestures::Zoom (f, 0.0f), f);
    f = 3.0f;
    for (int i = 0; i < 5; ++i)
        f = CameraGestures::Zoom (f, -1.0f);
    EXPECT_FLOAT_EQ (f, 3.1415927f) << "capped at pi";
    EXPECT_FLOAT_EQ (CameraGestures::Zoom (0.0f, 1.0f), 0.0f) << "never below what it was when that is not positive";
}

//==============================================================================
TEST (MeshBuilders, CylinderAndSphereCountsAndNormals)
{
    MeshVertices v;
    MeshIndices i;
    // Axis 2 is Z, and a normalSign of 0 asks for radial normals. Each of the 18 segments has one
    // vertex at either end, giving 36, and two triangles, giving 18 * 2 * 3 = 108 indices.
    BuildCylinderMesh ({ 0, 0, 0 }, 2, 0, 18, 10.0f, 2.0f, 2.0f, v, i);
    EXPECT_EQ (v.size(), 36u);
    EXPECT_EQ (i.size(), 108u);
    for (const auto& m : v)
    {
        EXPECT_NEAR (m.nx * m.nx + m.ny * m.ny, 1.0f, 1e-5) << "radial normals of the side";
        EXPECT_FLOAT_EQ (m.nz, 0.0f);
        EXPECT_NEAR (std::hypot (m.x, m.y), 2.0f, 1e-5);
    }
    for (auto index : i)
        EXPECT_LT (index, 36u);
    // The side is closed: every edge of its triangles is shared by two triangles.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < i.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            auto a = i[t + (size_t) k], b = i[t + (size_t) (k + 1) % 3];
            edges[{ std::min (a, b), std::max (a, b) }]++;
        }
    int border = 0;
    for (const auto& e : edges)
        border += e.second == 1;
    EXPECT_EQ (border, 36) << "only the rims of the open tube have one triangle";

    v.clear();
    i.clear();
    BuildCylinderMesh ({ 0, 0, 0 }, 0, 0, 0, 10.0f, 2.0f, 2.0f, v, i);
    EXPECT_TRUE (v.empty() && i.empty()) << "no segments, nothing";

    // A cone with its tip at the base: the base vertices lie on the axis and face +axis.
    BuildCylinderMesh ({ 0, 0, 0 }, 1, 0, 6, 10.0f, 0.0f, 5.0f, v, i);
    for (size_t k = 1; k < v.size(); k += 2)
    {
        EXPECT_FLOAT_EQ (v[k].x, 0.0f);
        EXPECT_FLOAT_EQ (v[k].ny, 1.0f);
    }
    // A disc (length 0) takes normalSign times the axis.
    v.clear();
    i.clear();
    BuildCylinderMesh ({ 0, 0, 7 }, 2, -1, 8, 0.0f, 0.0f, 3.0f, v, i);
    for (const auto& m : v)
    {
        EXPECT_FLOAT_EQ (m.nz, -1.0f);
        EXPECT_FLOAT_EQ (m.z, 7.0f);
    }

    v.clear();
    i.clear();
    BuildSphereMesh ({ 1, 2, 3 }, 9, 18, 4.0f, v, i);
    // 9 stacks and 18 slices make 10 rows of 19 vertices, the first column being repeated at the
    // seam: 190. The two polar stacks have one triangle per slice and the seven others two: (2 *
    // 18 + 7 * 36) * 3 = 864 indices.
    EXPECT_EQ (v.size(), 190u);
    EXPECT_EQ (i.size(), 864u);
    for (const auto& m : v)
    {
        EXPECT_NEAR (std::sqrt ((m.x - 1) * (m.x - 1) + (m.y - 2) * (m.y - 2) + (m.z - 3) * (m.z - 3)), 4.0f, 1e-4);
        EXPECT_NEAR (m.nx * m.nx + m.ny * m.ny + m.nz * m.nz, 1.0f, 1e-5);
    }
}

TEST (MeshBuilders, CuboidFacesPointOutwardsWhateverTheCornerOrder)
{
    MeshVertices a, b;
    MeshIndices ia, ib;
    BuildCuboidMesh ({ 1, 2, 3 }, { 0, 0, 0 }, a, ia);
    BuildCuboidMesh ({ 0, 0, 0 }, { 1, 2, 3 }, b, ib);
    // Each of the six faces has four vertices of its own, because a corner needs a different
    // normal on each face it touches: 6 * 4 = 24, and 6 * 2 * 3 = 36 indices.
    ASSERT_EQ (a.size(), 24u);
    ASSERT_EQ (ia.size(), 36u);
    // Equal indices are needed before the vertices can be compared one by one below.
    ASSERT_EQ (ia, ib);
    for (size_t k = 0; k < a.size(); ++k)
        EXPECT_TRUE (a[k].x == b[k].x && a[k].y == b[k].y && a[k].z == b[k].z);
    // Each triangle runs counter-clockwise seen from outside: its winding
    // normal agrees with the face normal.
    for (size_t t = 0; t < ia.size(); t += 3)
    {
        const auto& p = a[ia[t]];
        const auto& q = a[ia[t + 1]];
        const auto& r = a[ia[t + 2]];
        const float u[3] = { q.x - p.x, q.y - p.y, q.z - p.z }, w[3] = { r.x - p.x, r.y - p.y, r.z - p.z };
        // The cross product of the two sides that leave p. It points to the side from which p, q,
        // r run counter-clockwise, so a positive dot product with the stored normal means both
        // face outwards.
        const float n[3] = { u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0] };
        EXPECT_GT (n[0] * p.nx + n[1] * p.ny + n[2] * p.nz, 0.0f) << "triangle " << t / 3;
    }
}

TEST (MeshBuilders, FlattenedTrianglesTakeOffsetScaleOrientationAndTranslation)
{
    struct Case
    {
        VECTOR corner, normal, offset, orientation, translation;
        double scale;
        VECTOR wantCorner, wantNormal;
    };
    // The third row fixes the order: the offset is added first, then the scale, then the
    // translation, (1 + 1) * 2 + 5 = 9. Normals take only the rotation, and the first row shows
    // that they are not normalised: a length of 2 stays 2. The second row turns +Y to +Z about X,
    // the fourth +X to +Y about Z.
    const Case cases[] = {
        { { 1, 2, 3 }, { 0, 0, 2 }, {}, {}, {}, 1.0, { 1, 2, 3 }, { 0, 0, 2 } },
        { { 0, 1, 0 }, { 0, 1, 0 }, {}, { M_PI / 2, 0, 0 }, {}, 1.0, { 0, 0, 1 }, { 0, 0, 1 } },
        { { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, {}, { 5, 0, 0 }, 2.0, { 9, 0, 0 }, { 1, 0, 0 } },
        { { 1, 0, 0 }, { 1, 0, 0 }, {}, { 0, 0, M_PI / 2 }, {}, 1.0, { 0, 1, 0 }, { 0, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        std::vector<MeshTriangle> triangles (1);
        // With all three corners equal, checking one output corner is enough for the arithmetic.
        // The indices 0, 1, 2 show that a triangle gets three vertices of its own.
        triangles[0].corner[0] = triangles[0].corner[1] = triangles[0].corner[2] = c.corner;
        triangles[0].normal = c.normal;
        MeshVertices v;
        MeshIndices i;
        BuildMeshArrays (triangles, c.offset, c.orientation, c.translation, c.scale, v, i);
        ASSERT_EQ (v.size(), 3u);
        EXPECT_EQ (i, (MeshIndices { 0, 1, 2 }));
        EXPECT_NEAR (v[2].x, c.wantCorner.x, 1e-6);
        EXPECT_NEAR (v[2].y, c.wantCorner.y, 1e-6);
        EXPECT_NEAR (v[2].z, c.wantCorner.z, 1e-6);
        EXPECT_NEAR (v[0].nx, c.wantNormal.x, 1e-6);
        EXPECT_NEAR (v[0].ny, c.wantNormal.y, 1e-6);
        EXPECT_NEAR (v[0].nz, c.wantNormal.z, 1e-6);
    }
}

TEST (MeshBuilders, DottedLinesEndExactlyAtTheirEnd)
{
    struct Case
    {
        float length, step;
        std::vector<float> xs;
    };
    // Points lie at multiples of the step, and the end is added where the last multiple misses it:
    // length 5 with step 2 gives 0, 2, 4 and then 5. When the end is itself a multiple, as with
    // 10, it appears once. A negative length runs backwards, and length 0 leaves a single point.
    const Case cases[] = {
        { 10.0f, 2.0f, { 0, 2, 4, 6, 8, 10 } },
        { -10.0f, 2.0f, { 0, -2, -4, -6, -8, -10 } },
        { 5.0f, 2.0f, { 0, 2, 4, 5 } },
        { 0.0f, 2.0f, { 0 } },
    };
    for (const auto& c : cases)
    {
        ColorVertices v;
        MeshIndices i;
        BuildDottedLine ({ 0, 7, 0 }, 0, 0xff112233, 0xffaabbcc, c.length, c.step, 0, v, i);
        ASSERT_EQ (v.size(), c.xs.size()) << c.length;
        for (size_t k = 0; k < v.size(); ++k)
        {
            EXPECT_FLOAT_EQ (v[k].x, c.xs[k]);
            EXPECT_FLOAT_EQ (v[k].y, 7.0f);
            EXPECT_EQ (i[k], (uint32_t) k);
        }
    }
    // Every tenth point from the tenth index takes its colour; the end never does.
    ColorVertices v;
    MeshIndices i;
    BuildDottedLine ({ 0, 0, 0 }, 1, 0xff112233, 0xffaabbcc, 20.0f, 1.0f, 0, v, i);
    // Length 20 with step 1 gives indices 0 to 20. Index 20 would be a tenth point, but as the end
    // it keeps the plain colour.
    ASSERT_EQ (v.size(), 21u);
    // Colours go in as 0xAARRGGBB and are stored as red, green, blue, alpha, so rgba[0] is the red
    // byte, 0xaa here, and rgba[3] the alpha.
    EXPECT_EQ (v[0].rgba[0], 0xaa);
    EXPECT_EQ (v[10].rgba[0], 0xaa);
    EXPECT_EQ (v[11].rgba[0], 0x11);
    EXPECT_EQ (v[20].rgba[0], 0x11) << "the end point";
    EXPECT_EQ (v[0].rgba[3], 0xff);
}

//==============================================================================
TEST (StrokeFont, LabelsAreCentredOnePerHeight)
{
    ColorVertices v;
    StrokeFont::AppendLabel ("12", { 0, 0, 0 }, 6.0f, 0xffffffff, v);
    // "1": three strokes centred at x -3, the foot from -4 to -2 at y -3.
    ASSERT_EQ (v.size(), 2u * (3 + 6));
    EXPECT_FLOAT_EQ (v[4].x, -4.0f);
    EXPECT_FLOAT_EQ (v[4].y, -3.0f);
    EXPECT_FLOAT_EQ (v[5].x, -2.0f);
    float minX = 1e9f, maxX = -1e9f;
    for (size_t k = 6; k < v.size(); ++k)
    {
        minX = std::min (minX, v[k].x);
        maxX = std::max (maxX, v[k].x);
    }
    EXPECT_FLOAT_EQ (minX, 1.0f) << "the 2 is centred at x 3, two units each side";
    EXPECT_FLOAT_EQ (maxX, 5.0f);

    v.clear();
    StrokeFont::AppendLabel ({}, { 0, 0, 0 }, 6.0f, 0xffffffff, v);
    EXPECT_TRUE (v.empty());
}

TEST (StrokeFont, GlyphChoiceAndFallback)
{
    for (juce::juce_wchar c : { '*', '+', '0', '5', '9', 'A', 'B', 'C', 'G', 'L', 'P', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z' })
        EXPECT_TRUE (StrokeFont::HasGlyph (c)) << (char) c;
    // Lower case is not folded to upper case: 'X' has a glyph, while 'x' gets the fallback.
    for (juce::juce_wchar c : { ' ', 'x', '-', '.', 'D', 'Q' })
        EXPECT_FALSE (StrokeFont::HasGlyph (c)) << (char) c;
    // The low byte chooses: U+0141 draws the A.
    ColorVertices a, l;
    StrokeFont::AppendGlyph ('A', { 0, 0, 0 }, 0xffffffff, 6.0f, a);
    StrokeFont::AppendGlyph (0x141, { 0, 0, 0 }, 0xffffffff, 6.0f, l);
    // Compares only the number of vertices, not their positions.
    ASSERT_EQ (a.size(), l.size());
    // The fallback is a square of side height / 3.
    ColorVertices f;
    StrokeFont::AppendGlyph ('x', { 0, 0, 0 }, 0xff00ff00, 6.0f, f);
    // Four sides of two vertices each. The side is 6 / 3 = 2, so every corner lies at 1 or -1 in
    // both directions.
    ASSERT_EQ (f.size(), 8u);
    for (const auto& p : f)
    {
        EXPECT_FLOAT_EQ (std::abs (p.x), 1.0f);
        EXPECT_FLOAT_EQ (std::abs (p.y), 1.0f);
        EXPECT_EQ (p.rgba[1], 0xff);
    }
    // Height 0 collapses a glyph to its centre; the plus keeps its lift.
    ColorVertices plus;
    StrokeFont::AppendGlyph ('+', { 0, 0, 0 }, 0xffffffff, 0.0f, plus);
    EXPECT_FLOAT_EQ (plus[0].y, 0.01f);
    EXPECT_FLOAT_EQ (plus[2].y, 0.0f);
    // Every glyph stays in its cell.
    for (int c = 32; c < 127; ++c)
    {
        ColorVertices g;
        StrokeFont::AppendGlyph ((juce::juce_wchar) c, { 0, 0, 0 }, 0xffffffff, 6.0f, g);
        // For height 6 the cell reaches 2 to each side and 3 up and down; the extra 0.01 leaves
        // room for the lift of the plus. The loop also covers the characters that get the fallback
        // square.
        for (const auto& p : g)
            EXPECT_TRUE (std::abs (p.x) <= 2.0f && std::abs (p.y) <= 3.01f) << (char) c;
    }
}

//==============================================================================
TEST (ToolpathSpans, RangesAcrossBlockBorders)
{
    using ToolpathSpans::Span;
    struct Case
    {
        int first, count, block;
        bool drawn;
        Span span;
    };
    // The expected values fit blocks of 65535 vertices: index n lies in block n / 65535 at offset
    // n % 65535. A span starts one vertex early so that the line into its first vertex is drawn,
    // so 65536 with count 3 becomes offset 0 with count 4. From 65530 on, block 0 gives 65529 to
    // 65534, six vertices, and block 1 the other five.
    const Case cases[] = {
        { 10, 5, 0, true, { 9, 6 } },
        { 65536, 3, 1, true, { 0, 4 } },         // opens the second block, from its start copy
        { 65535, 3, 0, false, {} },              // the first vertex of a block has none before it
        { 65535, 3, 1, false, {} },
        { 65530, 10, 0, true, { 65529, 6 } },    // runs into the next block
        { 65530, 10, 1, true, { 0, 5 } },
        { 65530, 10, 2, false, {} },
        { 10, 200000, 1, true, { 0, 65535 } },   // a middle block whole
        { 0, 4, 0, false, {} },
    };
    for (const auto& c : cases)
    {
        Span s;
        EXPECT_EQ (ToolpathSpans::InBlock (c.first, c.count, c.block, s), c.drawn) << c.first << " " << c.block;
        // The span is compared only when something is drawn; otherwise just the false result
        // counts.
        if (c.drawn)
        {
            EXPECT_EQ (s.first, c.span.first) << c.first << " " << c.block;
            EXPECT_EQ (s.count, c.span.count) << c.first << " " << c.block;
        }
    }
    int block = -1, offset = -1;
    // The argument counts from 1: 11 is index 10, and 65537 is index 65536, which is 65535 + 1 and
    // so block 1, offset 1. 0 stands before the first vertex and gives false.
    ASSERT_TRUE (ToolpathSpans::SplitPoint (11, block, offset));
    EXPECT_EQ (block, 0);
    EXPECT_EQ (offset, 10);
    ASSERT_TRUE (ToolpathSpans::SplitPoint (65537, block, offset));
    EXPECT_EQ (block, 1);
    EXPECT_EQ (offset, 1);
    EXPECT_FALSE (ToolpathSpans::SplitPoint (0, block, offset));
}

//==============================================================================
class SceneLayoutTest : public CorvantixTest::LookFixture
{
};

TEST_F (SceneLayoutTest, GridColumnsFollowTheLimits)
{
    // A reference to the global settings, so limits set for one case stay in force for the next
    // until they are overwritten.
    auto& s = MySettings;
    s.motionLimitNeg[0] = 0;
    s.motionLimitPos[0] = 300;
    s.motionLimitNeg[1] = 0;
    s.motionLimitPos[1] = 200;
    auto columns = SceneLayout::GridColumns (s, 0);
    // A range of 300 takes step 10. The column at the upper limit itself, x = 300, is left out,
    // which makes 30 and not 31.
    ASSERT_EQ (columns.size(), 30u) << "x = 0, 10, ... 290";
    const uint32_t dark = juce::Colour (s.ui3DColorGrid).darker (0.6f).getARGB();
    for (size_t k = 0; k < columns.size(); ++k)
    {
        EXPECT_FLOAT_EQ (columns[k].start.x, 10.0f * (float) k);
        EXPECT_FLOAT_EQ (columns[k].start.y, 0.0f);
        EXPECT_FLOAT_EQ (columns[k].length, 200.0f);
        EXPECT_FLOAT_EQ (columns[k].step, 10.0f);
        // The columns at x 0, 100 and 200 are dark along their whole length; the others are dark
        // only at their tenth points.
        EXPECT_EQ (columns[k].colour == dark, k % 10 == 0) << k;
        EXPECT_EQ (columns[k].tenthColour, dark);
    }

    // All four XY limits 0: the 1002 square around the origin, step 20.
    s.motionLimitNeg[0] = s.motionLimitPos[0] = s.motionLimitNeg[1] = s.motionLimitPos[1] = 0;
    columns = SceneLayout::GridColumns (s, 0);
    std::set<float> xs;
    for (const auto& c : columns)
    {
        EXPECT_FLOAT_EQ (c.step, 20.0f);
        xs.insert (c.start.x);
    }
    EXPECT_EQ (*xs.begin(), -500.0f);
    EXPECT_EQ (*xs.rbegin(), 500.0f);

    // Inverted X limits fall back to the square on their own.
    s.motionLimitNeg[0] = 10;
    s.motionLimitPos[0] = -10;
    s.motionLimitNeg[1] = 0;
    s.motionLimitPos[1] = 100;
    columns = SceneLayout::GridColumns (s, 0);
    float lo = 1e9f, hi = -1e9f;
    for (const auto& c : columns)
    {
        lo = std::min (lo, c.start.x);
        hi = std::max (hi, c.start.x);
    }
    // Only the reach of the columns is checked here, with a margin of 10, so the exact first and
    // last column may shift.
    EXPECT_LE (lo, -490.0f);
    EXPECT_GE (hi, 490.0f);
    EXPECT_EQ (SceneLayout::GridStep (20001.0f), 500.0f);
    EXPECT_EQ (SceneLayout::GridStep (2001.0f), 50.0f);
    EXPECT_EQ (SceneLayout::GridStep (1000.0f), 10.0f);
}

TEST_F (SceneLayoutTest, LimitsBoxSpansTheLimitsAroundTheOrigin)
{
    auto& s = MySettings;
    auto edges = SceneLayout::LimitsEdges (s, 0);
    // The edges are read by fixed position, so their order matters: 0 starts the base plane, 4 the
    // lower Z limit, 8 the upper one and 12 the uprights. Lengths are differences of limits: 200 -
    // (-20) = 220 and 40 - (-10) = 50.
    ASSERT_EQ (edges.size(), 16u);
    // The defaults: X -20 to 200, Y -20 to 350, Z -10 to 40; the base plane at z 0.
    EXPECT_FLOAT_EQ (edges[0].start.z, 0.0f);
    EXPECT_FLOAT_EQ (edges[4].start.z, -10.0f);
    EXPECT_FLOAT_EQ (edges[8].start.z, 40.0f);
    EXPECT_FLOAT_EQ (edges[0].start.x, -20.0f);
    EXPECT_FLOAT_EQ (edges[0].length, 220.0f);
    EXPECT_FLOAT_EQ (edges[1].length, 370.0f);
    EXPECT_FLOAT_EQ (edges[12].length, 50.0f);
    EXPECT_EQ (edges[0].tenthColour, s.ui3DColorLimits);
    EXPECT_NE (edges[0].colour, s.ui3DColorLimits) << "the base plane is darker between its tenth points";
    // Z limits in the wrong order still span from the smaller to the larger.
    std::swap (s.motionLimitNeg[2], s.motionLimitPos[2]);
    edges = SceneLayout::LimitsEdges (s, 0);
    EXPECT_FLOAT_EQ (edges[4].start.z, -10.0f);
    EXPECT_FLOAT_EQ (edges[12].length, 50.0f);
    // The origin shifts the box.
    s.ui3DAxisOrigin[0] = 1000;
    edges = SceneLayout::LimitsEdges (s, 0);
    EXPECT_FLOAT_EQ (edges[0].start.x, 980.0f);
}

TEST (SceneLayout, ToolBodyFromTheToolSize)
{
    struct Case
    {
        double d, l, hl, hd;
        float rb, rt, baseZ, length;
    };
    // The rows fit baseZ = 2 - l and length = l + hl - 2, with a negative l counted as 0 in the
    // length only: l = 20 gives -18 and 48, l = -5 gives 7 and 28. Radii are d / 2 but at least
    // 0.5; a d of 0.05 or NaN takes hd as the top radius. An hl of 1.5 gives -0.5, so the length
    // can be negative.
    const Case cases[] = {
        { 6, 20, 30, 2.5, 3, 3, -18, 48 },
        { 0.5, 0, 30, 2.5, 0.5f, 0.5f, 2, 28 },
        { 0.05, 0, 30, 2.5, 0.5f, 2.5f, 2, 28 },
        { std::nan (""), 0, 30, 2.5, 0.5f, 2.5f, 2, 28 },
        { 6, -5, 30, 2.5, 3, 3, 7, 28 },
        { 6, 0, 1.5, 2.5, 3, 3, 2, -0.5f },
    };
    for (const auto& c : cases)
    {
        const auto b = SceneLayout::ToolBodyFor (c.d, c.l, c.hl, c.hd);
        EXPECT_FLOAT_EQ (b.radiusBottom, c.rb) << c.d;
        EXPECT_FLOAT_EQ (b.radiusTop, c.rt) << c.d;
        EXPECT_FLOAT_EQ (b.baseZ, c.baseZ) << c.d;
        EXPECT_FLOAT_EQ (b.length, c.length) << c.d;
    }
    // Three digits halve the label's height so that it stays narrow; -1 keeps the full height, as
    // a single digit does.
    EXPECT_FLOAT_EQ (SceneLayout::ToolLabelHeight (7, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ (SceneLayout::ToolLabelHeight (123, 3.0f), 1.5f);
    EXPECT_FLOAT_EQ (SceneLayout::ToolLabelHeight (-1, 3.0f), 3.0f);
    // Light grey and pure blue fall on either side of 128, the middle of the brightness range.
    EXPECT_GT (SceneLayout::Luminance (0xffc8c8c8), 128.0);
    EXPECT_LE (SceneLayout::Luminance (0xff0000ff), 128.0);
}
