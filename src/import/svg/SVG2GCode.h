#pragma once

#include "import/ImportSettings.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportConverter.h"
#include "import/writer/Shapes.h"

/** Turns an SVG drawing (or a compressed one) into a G-code program.

    The file is read into the SVG document model (SVGCls), whose drawing
    elements become polylines in millimetres (px at 96 per inch, y up), each
    marked filled when its element has a fill and carrying its stroke width;
    they go, in document order, into the writer's one layer "Layer", and the
    standard import run of the drawing imports writes the program with the
    CAD import options. Each element is freed once converted, each polyline
    is held as its part of the element's outline until it is written (see
    Poly::Defer) and freed once its last pass is written, so after Convert
    the layer holds only empty polylines: the program holds the drawing.

    A file that is not an SVG document (not XML, another outer element, a
    hostile text: entities that expand without end, nesting deeper than the
    reader allows) fails the import with the reason, as does a drawing with
    coordinates out of all range or more vertices than SVGCls::maxVertices. */
class SVG2GCode : public ImportConverter
{
public:
    SVG2GCode (const ImportCADData& options, const ImportSettings& settings);

    juce::File GetInputFile() const override { return options.File; }
    juce::String GetFormatName() const override { return "SVG"; }
    ImportResult Convert (ImportJob& job) override;

    /** The reading alone: the drawing's polylines end up in the writer's layer. */
    ImportResult ReadDocument (ImportJob& job);

    const Shapes& GetWriter() const noexcept { return writer; }

    /** The scale from SVG px to millimetres. */
    static constexpr double mmPerPx = 25.4 / 96.0;

private:
    ImportCADData options;
    ImportSettings settings;
    Shapes writer;
};
