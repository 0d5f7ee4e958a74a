#pragma once

#include "core/Position.h"
#include "view3d/gl/MeshBuffer.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** The 3D machine model of the profile's "3dObj.txt": a tree of assemblies
    that move with machine axes and parts that carry geometry (a binary STL
    file of the profile's "3dObj" folder, a cuboid, a cylinder or a sphere).
    The file is XML; every element is optional. Geometry is tessellated once
    per scene build into GL buffers; each frame the renderer hands the root
    the motor positions and draws it, so the drawn machine moves as the real
    one. Loading, building and drawing run on the renderer's GL thread. */
namespace Obj3d
{
/** The property block a node inherits from its parent: a node's own
    elements replace single entries (they never accumulate down the tree). */
struct PropertiesStruct
{
    juce::Colour colour { 0x00000000 };
    bool colourSet = false;
    VECTOR offset;
    bool offsetSet = false;
    double scale = 1.0;
    bool scaleSet = false;
    /** Radians about X, Y, Z. */
    VECTOR orientation;
    bool orientationSet = false;
    VECTOR translation;
    bool translationSet = false;

    void Reset() { *this = PropertiesStruct {}; }
    /** Reads "Color", "Offset", "Scale", "Orientation", "Translation" among the element's children. */
    void Read (const juce::XmlElement& e);
    /** Writes the entries whose flag is set. */
    void Write (juce::XmlElement& e) const;
};

/** Where a model's part files are and what the parts draw with. */
struct BuildContext
{
    const MeshGL* gl = nullptr;
    juce::File modelFolder;
    /** Messages of parts that could not be built (a file refused). */
    juce::StringArray* problems = nullptr;
};

class Obj3dBase
{
public:
    enum Kind
    {
        rootKind = 1,
        assemblyKind = 2,
        partKind = 3
    };
    explicit Obj3dBase (int k) : kind (k) {}
    virtual ~Obj3dBase() = default;
    virtual void Build (const BuildContext& context) = 0;
    virtual void Draw() const = 0;
    virtual std::unique_ptr<juce::XmlElement> ToXml() const = 0;
    virtual bool FromXml (const juce::XmlElement& e) = 0;
    int GetKind() const noexcept { return kind; }

protected:
    const int kind;
    juce::CriticalSection lock;
};

class PartCls : public Obj3dBase
{
public:
    enum Geometry
    {
        none = 0,
        stlFile = 1,
        cuboid = 2,
        cylinder = 3,
        sphere = 4
    };
    explicit PartCls (const PropertiesStruct* parent) : Obj3dBase (partKind), parentProperties (parent) {}
    void Build (const BuildContext& context) override;
    void Draw() const override;
    std::unique_ptr<juce::XmlElement> ToXml() const override;
    bool FromXml (const juce::XmlElement& e) override;

    /** Offset, scale, orientation and translation of the block, each when set, on the vertices in place. */
    void TransformVertices (MeshVertices& vertices) const;

    int GetGeometry() const noexcept { return geometry; }
    const PropertiesStruct& GetProperties() const noexcept { return properties; }
    const ShapeMesh& GetMesh() const noexcept { return mesh; }
    const juce::String& GetName() const noexcept { return name; }
    bool IsEnabled() const noexcept { return enabled; }

private:
    juce::String name;
    bool enabled = true;
    PropertiesStruct properties;
    const PropertiesStruct* parentProperties;
    int geometry = none;
    juce::String fileName;
    float x = 0, y = 0, z = 0, l = 0, w = 0, h = 0, r1 = 0, r2 = 0, r = 0;
    int axis = 0;
    ShapeMesh mesh;
};

class AssemblyCls : public Obj3dBase
{
public:
    AssemblyCls (const PropertiesStruct* parent, const POSITION* machine)
        : Obj3dBase (assemblyKind), parentProperties (parent), machinePosition (machine)
    {
    }
    void Build (const BuildContext& context) override;
    void Draw() const override;
    std::unique_ptr<juce::XmlElement> ToXml() const override;
    bool FromXml (const juce::XmlElement& e) override;

    int GetCount() const noexcept { return (int) children.size(); }
    Obj3dBase* GetChild (int i) const noexcept { return children[(size_t) i].get(); }
    void Add (std::unique_ptr<Obj3dBase> child) { children.push_back (std::move (child)); }
    void Clear();

    const PropertiesStruct& GetProperties() const noexcept { return properties; }
    const VECTOR& GetPositionFactors() const noexcept { return position; }
    const VECTOR& GetRotationFactors() const noexcept { return rotation; }
    const VECTOR& GetRotationCentre() const noexcept { return centre; }
    bool IsEnabled() const noexcept { return enabled; }

private:
    juce::String name;
    bool enabled = true;
    PropertiesStruct properties;
    VECTOR position, rotation, centre;
    const PropertiesStruct* parentProperties;
    const POSITION* machinePosition;
    std::vector<std::unique_ptr<Obj3dBase>> children;
};

class RootCls : public Obj3dBase
{
public:
    RootCls() : Obj3dBase (rootKind), assembly (&properties, &machinePosition) {}
    ~RootCls() override { Clear(); }

    /** Resets the properties and deletes every node below the root assembly (GL objects go too). */
    void Clear();
    /** Reads the model file; false, the model as it was and the reason in
        why (when given), for a file that is refused or is no model. */
    bool Load (const juce::File& file, juce::String* why = nullptr);
    bool LoadFromFile (const juce::String& path) { return Load (juce::File (path)); }

    void Build (const BuildContext& context) override { assembly.Build (context); }
    void Draw() const override { assembly.Draw(); }
    std::unique_ptr<juce::XmlElement> ToXml() const override;
    bool FromXml (const juce::XmlElement& e) override;

    /** The motor positions of the nine axes, written before each draw. */
    POSITION machinePosition;
    /** Non-zero for an axis that moves the work rather than the tool. */
    POSITION worldMarkers;

    const AssemblyCls& GetAssembly() const noexcept { return assembly; }
    const PropertiesStruct& GetProperties() const noexcept { return properties; }

private:
    PropertiesStruct properties;
    AssemblyCls assembly;
};
} // namespace Obj3d
