/*
 * Turns an XML machine model into a tree of nodes, tessellates the parts into GL meshes and draws
 * them at the current motor positions. Reading goes from the root down: each node first settles
 * its own property block and then reads its children, which copy that block through a pointer and
 * replace single entries. A build walks the same tree and fills each part's mesh, so it has to
 * follow a load and precede drawing. Drawing recurses with the matrix stack, each assembly adding
 * its axis movement for what lies below it. Reading and writing hold the node's lock.
 */
#include "view3d/model/Obj3d.h"

#include "settings/SettingsDocumentCheck.h"
#include "view3d/geometry/StlReader.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

namespace Obj3d
{
namespace
{
// An attribute that is absent reads as 0, so an element naming only some of the three still gives
// a full vector.
VECTOR readVector (const juce::XmlElement& e, const char* a, const char* b, const char* c)
{
    return { e.getDoubleAttribute (a), e.getDoubleAttribute (b), e.getDoubleAttribute (c) };
}

void writeVector (juce::XmlElement& e, const char* a, const char* b, const char* c, const VECTOR& v)
{
    e.setAttribute (a, v.x);
    e.setAttribute (b, v.y);
    e.setAttribute (c, v.z);
}

// The tolerance of 1e-9 applies to each component separately, so rounding noise in a file counts
// as no movement.
bool isZero (const VECTOR& v) noexcept
{
    return std::abs (v.x) <= 1e-9 && std::abs (v.y) <= 1e-9 && std::abs (v.z) <= 1e-9;
}
} // namespace

// Entries without an element keep what the block already held, which is how inheritance works: the
// caller copies the parent's block in first. With an inherited scale of 2 and colour red, a node
// with Scale 3 ends at 3 (not 6) and stays red. A vector is replaced as a whole: Offset with only
// X="5" over an inherited (1, 2, 3) gives (5, 0, 0).
void PropertiesStruct::Read (const juce::XmlElement& e)
{
    if (auto* c = e.getChildByName ("Color"))
    {
        colour = juce::Colour::fromString (c->getStringAttribute ("Value"));
        colourSet = true;
    }
    if (auto* o = e.getChildByName ("Offset"))
    {
        offset = readVector (*o, "X", "Y", "Z");
        offsetSet = true;
    }
    if (auto* s = e.getChildByName ("Scale"))
    {
        scale = s->getDoubleAttribute ("Value", 0.0);
        scaleSet = true;
    }
    if (auto* o = e.getChildByName ("Orientation"))
    {
        orientation = readVector (*o, "X", "Y", "Z");
        orientationSet = true;
    }
    if (auto* t = e.getChildByName ("Translation"))
    {
        translation = readVector (*t, "X", "Y", "Z");
        translationSet = true;
    }
}

// The flags decide, not the values, so an entry explicitly set to its default is still written and
// continues to override the parent after a reload.
void PropertiesStruct::Write (juce::XmlElement& e) const
{
    if (colourSet)
        e.createNewChildElement ("Color")->setAttribute ("Value", colour.toString());
    if (offsetSet)
        writeVector (*e.createNewChildElement ("Offset"), "X", "Y", "Z", offset);
    if (scaleSet)
        e.createNewChildElement ("Scale")->setAttribute ("Value", scale);
    if (orientationSet)
        writeVector (*e.createNewChildElement ("Orientation"), "X", "Y", "Z", orientation);
    if (translationSet)
        writeVector (*e.createNewChildElement ("Translation"), "X", "Y", "Z", translation);
}

//==============================================================================
bool PartCls::FromXml (const juce::XmlElement& e)
{
    const juce::ScopedLock sl (lock);
    // Geometry and properties are cleared before the tag is checked, so a wrong element leaves a
    // part without a shape, which builds and draws nothing.
    geometry = none;
    properties.Reset();
    if (! e.hasTagName ("Part"))
        return false;
    name = e.getStringAttribute ("Name");
    enabled = e.getBoolAttribute ("Enable", true);
    // The first element found decides the shape, in the order Filename, Cuboid, Cylinder, Sphere;
    // later ones are ignored. With none of them the geometry stays none.
    if (auto* f = e.getChildByName ("Filename"))
    {
        geometry = stlFile;
        fileName = f->getStringAttribute ("Value");
    }
    else if (auto* c = e.getChildByName ("Cuboid"))
    {
        geometry = cuboid;
        x = (float) c->getDoubleAttribute ("X");
        y = (float) c->getDoubleAttribute ("Y");
        z = (float) c->getDoubleAttribute ("Z");
        l = (float) c->getDoubleAttribute ("L");
        w = (float) c->getDoubleAttribute ("W");
        h = (float) c->getDoubleAttribute ("H");
    }
    else if (auto* y_ = e.getChildByName ("Cylinder"))
    {
        geometry = cylinder;
        x = (float) y_->getDoubleAttribute ("X");
        y = (float) y_->getDoubleAttribute ("Y");
        z = (float) y_->getDoubleAttribute ("Z");
        r1 = (float) y_->getDoubleAttribute ("R1");
        // R2 falls back to R1, so a cylinder with only R1="5" is straight, while R2="0" makes a
        // cone.
        r2 = (float) y_->getDoubleAttribute ("R2", r1);
        l = (float) y_->getDoubleAttribute ("L");
        axis = y_->getIntAttribute ("A", 0);
    }
    else if (auto* s = e.getChildByName ("Sphere"))
    {
        geometry = sphere;
        x = (float) s->getDoubleAttribute ("X");
        y = (float) s->getDoubleAttribute ("Y");
        z = (float) s->getDoubleAttribute ("Z");
        r = (float) s->getDoubleAttribute ("R");
    }
    // The parent's block has to be complete by now, since this takes a copy; a later change to the
    // parent doesn't reach the part until it is read again.
    if (parentProperties != nullptr)
        properties = *parentProperties;
    properties.Read (e);
    return true;
}

// The block written is the merged one, so entries inherited from the parent appear on the part as
// well.
std::unique_ptr<juce::XmlElement> PartCls::ToXml() const
{
    const juce::ScopedLock l_ (lock);
    auto e = std::make_unique<juce::XmlElement> ("Part");
    e->setAttribute ("Name", name);
    e->setAttribute ("Enable", enabled ? "1" : "0");
    switch (geometry)
    {
        case stlFile:
            e->createNewChildElement ("Filename")->setAttribute ("Value", fileName);
            break;
        case cuboid:
        {
            auto* c = e->createNewChildElement ("Cuboid");
            for (auto [k, v] : { std::pair<const char*, float> { "X", x }, { "Y", y }, { "Z", z }, { "L", l }, { "W", w }, { "H", h } })
                c->setAttribute (k, (double) v);
            break;
        }
        case cylinder:
        {
            auto* c = e->createNewChildElement ("Cylinder");
            for (auto [k, v] : { std::pair<const char*, float> { "X", x }, { "Y", y }, { "Z", z }, { "R1", r1 }, { "R2", r2 }, { "L", l } })
                c->setAttribute (k, (double) v);
            c->setAttribute ("A", axis);
            break;
        }
        case sphere:
        {
            auto* c = e->createNewChildElement ("Sphere");
            for (auto [k, v] : { std::pair<const char*, float> { "X", x }, { "Y", y }, { "Z", z }, { "R", r } })
                c->setAttribute (k, (double) v);
            break;
        }
        default:
            break;
    }
    properties.Write (*e);
    return e;
}

// The order is fixed: offset, scale, turn about X, then Y, then Z, and translation last. The
// offset is therefore scaled and turned with the shape, while the translation is not. With offset
// 10, scale 2, translation 5 and no turn, x = 1 becomes (1 + 10) * 2 + 5 = 27.
void PartCls::TransformVertices (MeshVertices& vertices) const
{
    const auto& p = properties;
    const bool offset = p.offsetSet && ! isZero (p.offset), scale = p.scaleSet && p.scale != 1.0,
               turn = p.orientationSet && ! isZero (p.orientation), move = p.translationSet && ! isZero (p.translation);
    for (auto& v : vertices)
    {
        VECTOR pos (v.x, v.y, v.z), n (v.nx, v.ny, v.nz);
        if (offset)
            pos += p.offset;
        if (scale)
            pos *= p.scale;
        if (turn)
        {
            pos = VECTOR::RotatedZ (VECTOR::RotatedY (VECTOR::RotatedX (pos, p.orientation.x), p.orientation.y), p.orientation.z);
            // Normals are only turned: shifting a shape or scaling it evenly by a positive factor
            // leaves their directions as they were.
            n = VECTOR::RotatedZ (VECTOR::RotatedY (VECTOR::RotatedX (n, p.orientation.x), p.orientation.y), p.orientation.z);
        }
        if (move)
            pos += p.translation;
        v = MakeMeshVertex ((float) pos.x, (float) pos.y, (float) pos.z, (float) n.x, (float) n.y, (float) n.z);
    }
}

void PartCls::Build (const BuildContext& context)
{
    // Clearing first lets a part be built again without doubling its triangles, and leaves it
    // empty when there are no GL buffers or its file fails. The enabled flag isn't looked at here,
    // so a disabled part is built too and merely not drawn.
    mesh.Clear();
    mesh.SetColour (properties.colour);
    if (context.gl == nullptr || ! context.gl->buffers)
        return;
    MeshVertices v;
    MeshIndices i;
    switch (geometry)
    {
        case stlFile:
        {
            juce::File file;
            auto result = ResolveModelFile (context.modelFolder, fileName, file);
            std::vector<MeshTriangle> triangles;
            if (result.wasOk())
                result = ReadStlFile (file.getFullPathName(), triangles);
            // A failed file ends only this part: the message goes to the shared list and the
            // caller carries on with the next child.
            if (result.failed())
            {
                if (context.problems != nullptr)
                    context.problems->add (fileName + ": " + result.getErrorMessage());
                return;
            }
            // This branch hands the property block to BuildMeshArrays instead of calling
            // TransformVertices; unset entries go in as zero vectors and scale 1, which change
            // nothing.
            const auto& p = properties;
            BuildMeshArrays (triangles, p.offsetSet ? p.offset : VECTOR(), p.orientationSet ? p.orientation : VECTOR(),
                             p.translationSet ? p.translation : VECTOR(), p.scaleSet ? p.scale : 1.0, v, i);
            mesh.AddTriangles (context.gl, v, i);
            break;
        }
        case cuboid:
            // X, Y, Z is one corner and L, W, H extend from it along the X, Y and Z axes: X = 10
            // with L = 5 spans 10 to 15.
            BuildCuboidMesh ({ x, y, z }, { x + l, y + w, z + h }, v, i);
            TransformVertices (v);
            mesh.AddTriangles (context.gl, v, i);
            break;
        case cylinder:
        {
            const Point3f base { x, y, z };
            // Adds one surface of the cylinder. The arrays are shared between calls and must be
            // emptied each time, or the wall would be transformed and added again with each cap.
            auto add = [&] (const Point3f& at, int sign, float length, float rb, float rt) {
                v.clear();
                i.clear();
                BuildCylinderMesh (at, axis, sign, 18, length, rb, rt, v, i);
                TransformVertices (v);
                mesh.AddTriangles (context.gl, v, i);
            };
            if (l != 0.0f || r1 > 0.0f || r2 > 0.0f)
                add (base, 0, l, r1, r2);
            // An end cap is a cylinder of length 0 whose radius runs from 0 to R1, which flattens
            // it to a disc. An end with radius 0, such as the tip of a cone, gets none.
            if (r1 > 0.0f)
                add (base, -1, 0.0f, 0.0f, r1);
            if (r2 > 0.0f)
            {
                // The top cap sits at the base shifted by the length along the chosen axis; a
                // value of axis other than 0 or 1 means Z. With axis 2, z = 10 and l = 30 it lies
                // at z = 40.
                Point3f top = base;
                (axis == 0 ? top.x : axis == 1 ? top.y : top.z) += l;
                add (top, 1, 0.0f, r2, 0.0f);
            }
            break;
        }
        case sphere:
            BuildSphereMesh ({ x, y, z }, 9, 18, r, v, i);
            TransformVertices (v);
            mesh.AddTriangles (context.gl, v, i);
            break;
        default:
            break;
    }
}

void PartCls::Draw() const
{
    if (! enabled)
        return;
    glEnable (GL_LIGHTING);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glColor4fv (mesh.GetColour());
    for (const auto& m : mesh.GetMeshes())
        m->Draw (SetUpMeshVertexArrays);
}

//==============================================================================
void AssemblyCls::Clear()
{
    while (! children.empty())
        children.pop_back();
}

bool AssemblyCls::FromXml (const juce::XmlElement& e)
{
    const juce::ScopedLock l (lock);
    properties.Reset();
    Clear();
    if (! e.hasTagName ("Assembly"))
        return false;
    name = e.getStringAttribute ("Name");
    enabled = e.getBoolAttribute ("Enable", true);
    if (parentProperties != nullptr)
        properties = *parentProperties;
    // The block must be final before the items are read, because each child copies it during its
    // own FromXml.
    properties.Read (e);
    if (auto* p = e.getChildByName ("Position"))
        position = readVector (*p, "X", "Y", "Z");
    if (auto* r = e.getChildByName ("Rotation"))
    {
        rotation = readVector (*r, "A", "B", "C");
        centre = readVector (*r, "CX", "CY", "CZ");
    }
    if (auto* items = e.getChildByName ("Items"))
        for (auto* child : items->getChildIterator())
        {
            if (child->hasTagName ("Assembly"))
            {
                // Children keep raw pointers to this node's block and to the machine position.
                // They stay valid because this node owns the children and the root, which holds
                // the position, owns the whole tree.
                auto a = std::make_unique<AssemblyCls> (&properties, machinePosition);
                // The result can be dropped: FromXml fails only on a wrong tag, which was just
                // checked.
                a->FromXml (*child);
                Add (std::move (a));
            }
            else if (child->hasTagName ("Part"))
            {
                auto p = std::make_unique<PartCls> (&properties);
                p->FromXml (*child);
                Add (std::move (p));
            }
        }
    return true;
}

std::unique_ptr<juce::XmlElement> AssemblyCls::ToXml() const
{
    const juce::ScopedLock l (lock);
    auto e = std::make_unique<juce::XmlElement> ("Assembly");
    e->setAttribute ("Name", name);
    e->setAttribute ("Enable", enabled ? "1" : "0");
    properties.Write (*e);
    writeVector (*e->createNewChildElement ("Position"), "X", "Y", "Z", position);
    auto* r = e->createNewChildElement ("Rotation");
    writeVector (*r, "A", "B", "C", rotation);
    writeVector (*r, "CX", "CY", "CZ", centre);
    auto* items = e->createNewChildElement ("Items");
    // The parent element takes ownership of each child element, hence the release.
    for (const auto& c : children)
        items->addChildElement (c->ToXml().release());
    return e;
}

void AssemblyCls::Build (const BuildContext& context)
{
    for (const auto& c : children)
        c->Build (context);
}

// GL applies these calls to a vertex from the last to the first: the centre is moved to the
// origin, the turns about Z, Y and X follow, then the way back and the axis travel. Nested
// assemblies add their movement to this matrix.
void AssemblyCls::Draw() const
{
    if (! enabled || children.empty() || machinePosition == nullptr)
        return;
    const POSITION& m = *machinePosition;
    for (const auto& c : children)
    {
        glPushMatrix();
        // The factors scale the motor positions: with m[0] = 120, a factor of 1 moves the child
        // 120 along X, -1 moves it -120 and 0 leaves it in place.
        glTranslated (position.x * m[0], position.y * m[1], position.z * m[2]);
        glTranslated (centre.x, centre.y, centre.z);
        if (rotation.x != 0.0)
            glRotatef ((float) (rotation.x * m[3]), 1, 0, 0);
        if (rotation.y != 0.0)
            glRotatef ((float) (rotation.y * m[4]), 0, 1, 0);
        if (rotation.z != 0.0)
            glRotatef ((float) (rotation.z * m[5]), 0, 0, 1);
        glTranslated (-centre.x, -centre.y, -centre.z);
        c->Draw();
        // Restores the matrix so that the next child starts from the parent's frame and movements
        // don't add up between siblings.
        glPopMatrix();
    }
}

//==============================================================================
void RootCls::Clear()
{
    properties.Reset();
    assembly.Clear();
}

bool RootCls::Load (const juce::File& file, juce::String* why)
{
    const juce::ScopedLock l (lock);
    juce::String error;
    // The text is parsed before anything is changed, so a document that can't be parsed leaves the
    // model as it was.
    auto document = SettingsDocumentCheck::Parse (file.loadFileAsString(), {}, error);
    if (document == nullptr)
    {
        if (why != nullptr)
            *why = error;
        return false;
    }
    // FromXml takes the same lock again, which works because a juce::CriticalSection is
    // re-entrant.
    return FromXml (*document);
}

bool RootCls::FromXml (const juce::XmlElement& e)
{
    const juce::ScopedLock l (lock);
    properties.Reset();
    if (! e.hasTagName ("Object"))
        return false;
    if (auto* world = e.getChildByName ("World"))
    {
        const char* names[9] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
        for (int i = 0; i < 9; ++i)
            worldMarkers[i] = world->getDoubleAttribute (names[i]);
    }
    // Has to come before the assembly is read, since the assembly copies this block as its
    // inherited one.
    properties.Read (e);
    if (auto* a = e.getChildByName ("Assembly"))
        return assembly.FromXml (*a);
    // A model without an assembly is valid and empties the tree.
    assembly.Clear();
    return true;
}

std::unique_ptr<juce::XmlElement> RootCls::ToXml() const
{
    const juce::ScopedLock l (lock);
    auto e = std::make_unique<juce::XmlElement> ("Object");
    auto* world = e->createNewChildElement ("World");
    const char* names[9] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
    for (int i = 0; i < 9; ++i)
        if (i < 3 || worldMarkers[i] != 0.0)
            world->setAttribute (names[i], worldMarkers[i]);
    properties.Write (*e);
    e->addChildElement (assembly.ToXml().release());
    return e;
}
} // namespace Obj3d
