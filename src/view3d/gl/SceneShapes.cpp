/*
 * Builds and draws the fixed furniture of the scene: axis lines, the axes symbol, dotted rows, the
 * tool sensor, the tool and stored points. The Build methods and constructors make meshes around a
 * local origin or a given start point, and the Draw methods only place them, by pushing the
 * matrix, translating by the group offset and popping it again. Moving a shape therefore needs no
 * new mesh, except that ToolMarker::Update rebuilds the tool when its data change. Matrices are
 * restored after drawing, but lighting, polygon mode, point size and depth test stay as the last
 * shape left them, so each shape sets those it depends on.
 */
#include "view3d/gl/SceneShapes.h"

#include "settings/SettingsStruct.h"
#include "view3d/geometry/SceneLayout.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

using namespace juce::gl;

namespace
{
constexpr double degreesPerRadian = 180.0 / M_PI;
}

void AxisLines::Build (const MeshGL* gl, bool xOn, bool yOn, bool zOn, float size, const Point3f& origin, uint32_t argb)
{
    meshes.clear();
    pointSize = size;
    const bool on[3] = { xOn, yOn, zOn };
    ColorVertices v;
    MeshIndices i;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (! on[axis])
            continue;
        v.clear();
        i.clear();
        // The same colour is passed for ordinary and tenth dots, so these lines show no tenth
        // marks. One vertex and index pair is reused for the axes and has to be emptied before
        // each of them.
        BuildDottedLine (origin, axis, argb, argb, 500.0f, 1.0f, 0, v, i);
        meshes.push_back (BuildPointMesh (gl, v, i));
    }
}

void AxisLines::Draw (const VECTOR& position, const VECTOR& offset, float angleDegrees) const
{
    glPushMatrix();
    glDisable (GL_LIGHTING);
    glPolygonMode (GL_FRONT_AND_BACK, GL_POINT);
    glPointSize (pointSize);
    glTranslated (offset.x, offset.y, offset.z);
    glTranslated (position.x, position.y, position.z);
    // OpenGL applies the last matrix call to the vertices first, so the lines turn about the
    // group's own Z axis and are then moved; rotating before the translations would swing the
    // position around as well.
    glRotatef (angleDegrees, 0.0f, 0.0f, 1.0f);
    for (const auto& m : meshes)
        m->Draw (SetUpColorVertexArrays);
    glPopMatrix();
}

//==============================================================================
void AxesGizmo::Build (const MeshGL* gl, const juce::String& lx, const juce::String& ly, const juce::String& lz,
                       const Point3f& o, bool xOn, bool yOn, bool zOn)
{
    // The flags only steer Draw. Meshes are built for all three axes, including those switched
    // off.
    on[0] = xOn;
    on[1] = yOn;
    on[2] = zOn;
    const juce::String letters[3] = { lx, ly, lz };
    const juce::Colour colours[3] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    for (int a = 0; a < 3; ++a)
    {
        auto along = [&] (float d) {
            Point3f p = o;
            (a == 0 ? p.x : a == 1 ? p.y : p.z) += d;
            return p;
        };
        // Along its axis the shaft runs from 1.0 to 22.1 and the cone from 19.8 to 25.8. At 22.1
        // the cone's radius is still about 1.6, wider than the shaft's 1.3, so the end of the
        // shaft is hidden inside it.
        shaft[a].BuildCylinder (gl, along (1.0f), true, 21.1f, 1.3f, 1.3f, true, false, a, colours[a], 12);
        cone[a].BuildCylinder (gl, along (19.8f), true, 6.0f, 2.6f, 0.0f, false, false, a, colours[a], 12);
        // A cylinder of height 0 whose radius goes from 1.3 to 2.6 is a flat ring; it closes the
        // underside of the cone around the shaft.
        ring[a].BuildCylinder (gl, along (19.8f), true, 0.0f, 1.3f, 2.6f, false, false, a, colours[a], 12);
        BuildLabelMesh (letter[a], gl, letters[a], along (a == 1 ? 27.5f : 27.0f), 4.5f, 2.0f, colours[a]);
    }
}

void AxesGizmo::Draw (const VECTOR& position, const VECTOR& offset, float angleDegrees) const
{
    glPushMatrix();
    glTranslated (offset.x, offset.y, offset.z);
    glTranslated (position.x, position.y, position.z);
    glRotatef (angleDegrees, 0.0f, 0.0f, 1.0f);
    for (int a = 0; a < 3; ++a)
    {
        if (! on[a])
            continue;
        shaft[a].Draw();
        cone[a].Draw();
        ring[a].Draw();
        letter[a].Draw();
    }
    glPopMatrix();
}

//==============================================================================
void DottedRows::add (const MeshGL* gl, const Point3f& start, int axis, uint32_t colour, uint32_t tenth, float length,
                      float step, int tenthIndex)
{
    ColorVertices v;
    MeshIndices i;
    // The vertices are local because the batch is built from them at once; each row ends up as its
    // own entry in meshes.
    BuildDottedLine (start, axis, colour, tenth, length, step, tenthIndex, v, i);
    meshes.push_back (BuildPointMesh (gl, v, i));
}

void DottedRows::Draw (const VECTOR& offset) const
{
    glPushMatrix();
    glDisable (GL_LIGHTING);
    glPolygonMode (GL_FRONT_AND_BACK, GL_POINT);
    glPointSize (pointSize);
    glTranslated (offset.x, offset.y, offset.z);
    for (const auto& m : meshes)
        m->Draw (SetUpColorVertexArrays);
    glPopMatrix();
}

void GridDots::Build (const MeshGL* gl, const SettingsStruct& s, int group)
{
    BuildRows (gl, SceneLayout::GridColumns (s, group), 1.4f);
}

void LimitsBox::Build (const MeshGL* gl, const SettingsStruct& s, int group, float size)
{
    BuildRows (gl, SceneLayout::LimitsEdges (s, group), size);
}

//==============================================================================
void ToolSensorShape::Build (const MeshGL* gl, const juce::Colour& colour, const VECTOR& r)
{
    rotation = r;
    // The upper disc spans z -1 to 0 and the lower one -5 to -1, so the local origin lies on the
    // top face and Draw can translate straight to the sensor position.
    upper.BuildCylinder (gl, { 0, 0, -1 }, true, 1.0f, 2.5f, 2.5f, true, true, 2, colour, 18);
    lower.BuildCylinder (gl, { 0, 0, -5 }, true, 4.0f, 5.0f, 5.0f, true, true, 2, colour, 18);
}

void ToolSensorShape::Draw (const VECTOR& offset) const
{
    glPushMatrix();
    glTranslated (offset.x, offset.y, offset.z);
    glTranslated (position.x, position.y, position.z);
    // The rotation is held in radians while glRotated takes degrees. The vertices are turned about
    // Z first, then Y, then X, so changing the order of the calls changes the pose.
    glRotated (rotation.x * degreesPerRadian, 1, 0, 0);
    glRotated (rotation.y * degreesPerRadian, 0, 1, 0);
    glRotated (rotation.z * degreesPerRadian, 0, 0, 1);
    glEnable (GL_DEPTH_TEST);
    lower.Draw();
    upper.Draw();
    glPopMatrix();
}

//==============================================================================
ToolMarker::ToolMarker (const MeshGL* gl, const juce::Colour& colour, const VECTOR& o, bool star_, double hl, double hd,
                        const juce::Colour& starColour)
    : toolColour (colour), orientation (o), holderLength (hl), holderDiameter (hd), showStar (star_)
{
    // The radius grows from 0 at the origin to 0.5 at z 2, so the cone's point sits exactly on the
    // marked position.
    tip.BuildCylinder (gl, { 0, 0, 0 }, true, 2.0f, 0.0f, 0.5f, true, true, 2, juce::Colours::red, 18);
    labelColour = SceneLayout::Luminance (colour.getARGB()) <= 128.0 ? juce::Colours::white : juce::Colours::black;
    // Has to come before the label, whose height is the radiusTop that buildBody sets. The label
    // stays blank until Update supplies a number.
    buildBody (gl);
    BuildLabelMesh (label, gl, {}, { 0, 0, (float) (holderLength + 0.03) }, radiusTop, 1.0f, labelColour);
    BuildLabelMesh (star, gl, "*", { 0, 0, 0 }, 1.5f, 1.0f, starColour);
}

void ToolMarker::buildBody (const MeshGL* gl)
{
    const auto b = SceneLayout::ToolBodyFor (diameter, length, holderLength, holderDiameter);
    radiusTop = b.radiusTop;
    // A tool without a drawable length gets an empty body, so that the mesh of the previous tool
    // does not remain on screen.
    if (b.length > 0.0f)
        body.BuildCylinder (gl, { 0, 0, b.baseZ }, true, b.length, b.radiusBottom, b.radiusTop, true, true, 2,
                            toolColour, 18);
    else
        body.Clear();
}

bool ToolMarker::Update (const MeshGL* gl, int number, const POSITION& p, double d, double l)
{
    // The comparison is exact and covers only the first three axes; movement of the others alone
    // causes no rebuild.
    if (number == toolNumber && d == diameter && l == length && p[0] == lastPosition.x && p[1] == lastPosition.y
        && p[2] == lastPosition.z)
        return false;
    diameter = d;
    lastPosition.Set (p[0], p[1], p[2]);
    length = l;
    buildBody (gl);
    toolNumber = number;
    const juce::String text (number);
    // Only a negative length raises the label: with a holder length of 20, a length of -5 puts it
    // at 25.03 and a length of 5 at 20.03. The new length and radiusTop must already be in place,
    // hence buildBody runs first.
    BuildLabelMesh (label, gl, text, { 0, 0, (float) (holderLength + std::max (-l, 0.0) + 0.03) },
                    SceneLayout::ToolLabelHeight (number, radiusTop), 1.0f, labelColour);
    return true;
}

void ToolMarker::transform (bool forTip) const
{
    glTranslated (position.x, position.y, position.z);
    // X and Y of the last position are always taken off, Z only for the tip or a tool of length 0.
    // With position.z 10 and lastPosition.z -30 the tip is drawn at 40, while the body of a tool
    // with a length stays at 10.
    glTranslated (-lastPosition.x, -lastPosition.y, forTip || length == 0.0 ? -lastPosition.z : 0.0);
    glRotated (rotation.x, 1, 0, 0);
    glRotated (rotation.y, 0, 1, 0);
    glRotated (rotation.z, 0, 0, 1);
    // The orientation is in radians and reaches the vertices before the rotation above, which is
    // already in degrees.
    glRotated (orientation.x * degreesPerRadian, 1, 0, 0);
    glRotated (orientation.y * degreesPerRadian, 0, 1, 0);
    glRotated (orientation.z * degreesPerRadian, 0, 0, 1);
}

void ToolMarker::DrawTool (const VECTOR& offset) const
{
    glPushMatrix();
    glTranslated (offset.x, offset.y, offset.z);
    transform (false);
    glEnable (GL_DEPTH_TEST);
    body.Draw();
    // Without the depth test the number is not hidden by the body or anything else drawn earlier.
    glDisable (GL_DEPTH_TEST);
    label.Draw();
    glPopMatrix();
}

void ToolMarker::DrawTip (const VECTOR& offset) const
{
    glPushMatrix();
    glTranslated (offset.x, offset.y, offset.z);
    transform (true);
    glEnable (GL_DEPTH_TEST);
    tip.Draw();
    glDisable (GL_DEPTH_TEST);
    if (showStar)
        star.Draw();
    glPopMatrix();
}

//==============================================================================
PointMarker::PointMarker (const MeshGL* gl, const juce::Colour& colour)
{
    sphere.BuildSphere (gl, colour, { 0, 0, 0 }, 1.5f);
}

void PointMarker::Draw (const VECTOR& offset) const
{
    glPushMatrix();
    glTranslated (offset.x, offset.y, offset.z);
    glTranslated (position.x, position.y, position.z);
    glEnable (GL_DEPTH_TEST);
    sphere.Draw();
    glPopMatrix();
}

void DrawWireLine (const juce::Colour& colour, const VECTOR& a, const VECTOR& b)
{
    // There is no matrix push or offset here: both points are taken in whatever coordinate system
    // the caller has set up.
    glDisable (GL_LIGHTING);
    glPolygonMode (GL_FRONT, GL_LINE);
    glLineWidth (1.0f);
    glColor4f (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
    glBegin (GL_LINES);
    glVertex3d (a.x, a.y, a.z);
    glVertex3d (b.x, b.y, b.z);
    glEnd();
}
