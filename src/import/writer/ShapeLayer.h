#pragma once

#include "core/PolyList.h"

#include <juce_core/juce_core.h>

#include <functional>

/** One named layer of an import: its polylines (owned) and the tool that cuts
    them. The importers decide the tool numbers (the DXF importer takes the
    trailing number of the layer name) and diameters; the emission orders the
    layers by tool number, then by name, and changes the tool between layers
    when the options ask for it. The diameter is in the unit the importer
    chose and is printed as stored. */
class ShapeLayer
{
public:
    ShapeLayer() = default;
    explicit ShapeLayer (const juce::String& layerName) : name (layerName) {}
    virtual ~ShapeLayer() = default;

    ShapeLayer (const ShapeLayer&) = delete;
    ShapeLayer& operator= (const ShapeLayer&) = delete;

    const juce::String& GetName() const noexcept { return name; }
    int GetToolNumber() const noexcept { return toolNumber; }
    double GetToolDiameter() const noexcept { return toolDiameter; }
    void SetTool (int number, double diameter) noexcept { toolNumber = number; toolDiameter = diameter; }
    /** The layer's number (its tool number) without touching the diameter. */
    int GetNumber() const noexcept { return toolNumber; }
    void SetNumber (int number) noexcept { toolNumber = number; }

    int GetPolyCount() const noexcept { return polys.GetCount(); }
    /** Null out of range. */
    Corvantix::Poly* GetPoly (int index) const { return polys.GetPoly (index); }
    /** Appends and takes ownership; null is ignored. */
    void AddPoly (Corvantix::Poly* poly) { polys.AddPoly (poly); }
    void AddPoly (std::unique_ptr<Corvantix::Poly> poly) { polys.AddPoly (std::move (poly)); }
    void Clear() { polys.Clear(); }
    int GetVertexCount() const;

    Corvantix::PolyList& GetPolys() noexcept { return polys; }
    const Corvantix::PolyList& GetPolys() const noexcept { return polys; }

    // The geometry operations over the layer's polylines (see Shapes).
    void GetBounds (POSITION& min, POSITION& max) const { polys.ExpandBounds (min, max); }
    void Translate (const POSITION& offset) { polys.Translate (offset); }
    void MirrorX (double k) { polys.MirrorX (k); }
    void CopyXYZToUVW() { polys.CopyXYZToUVW(); }
    void SortShapes (bool mayReverse, const std::function<bool()>& shouldStop = {})
    {
        polys.SortShapes (mayReverse, 0, 0.0, 0.0, 0.0, 0.0, shouldStop);
    }
    void JoinShapes (double tolerance) { polys.JoinShapes (tolerance); }
    juce::String ProcessShapes (bool path, bool stroke, bool fill, double offset, bool unite, bool round)
    {
        return polys.ProcessShapes (fill, path, stroke, offset, unite, round);
    }
    /** Cut pieces of distance separated by gaps of size, the first piece first long. */
    void AddTabs (double distance, double size, double first) { polys.DashShapes (distance, size, first); }
    void Smooth (double tolerance) { polys.Smooth (tolerance); }
    void SegmentArcs (double tolerance) { polys.InterpolateArcs (tolerance); }

private:
    juce::String name;
    int toolNumber = 0;
    double toolDiameter = 0.0;
    Corvantix::PolyList polys;
};
