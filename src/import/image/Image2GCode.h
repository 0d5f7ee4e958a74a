#pragma once

#include "import/ImportSettings.h"
#include "import/image/ImportImageData.h"
#include "import/image/ImportImageGen.h"
#include "import/worker/ImportConverter.h"
#include "import/writer/Shapes.h"

/** Turns a raster picture into a G-code program: the picture is loaded
    (PNG, JPEG, GIF through the framework, Windows bitmaps through the
    library's own reader), processed and traced by ImportImageGen on the
    worker thread, and the fitted curves are written by the drawing imports'
    writer as a complete program: the profile's unit, the feeds, the safe,
    start and cut heights, spindle, coolant and tool change of the image
    options. Coordinates are millimetres of the drawing (the picture scaled
    to SizeX or SizeY, or ImportImageData::pixelSize per pixel), converted
    to the program's unit by the writer; x to the right and y up from the
    picture's bottom-left corner, mirrored in X when Mirror is set. Curves are
    written as straight segments no longer than half a pixel along the
    fitted cubic pieces. Traced outlines past the fitting limit are left out
    with a line after the program and a log line that give their count. */
class Image2GCode : public ImportConverter
{
public:
    /** The length of the segments along a fitted cubic, in pixels. */
    static constexpr double segmentPixels = 0.5;
    /** The layer the traced curves go to. */
    static constexpr const char* layerName = "Image";

    Image2GCode (const ImportImageData& options, const ImportSettings& settings);

    juce::File GetInputFile() const override { return options.File; }
    juce::String GetFormatName() const override { return "Image"; }
    ImportResult Convert (ImportJob& job) override;

    /** The traced curves of the last conversion (pixel units). */
    const ImportImageGen& GetGenerator() const noexcept { return generator; }
    const Shapes& GetWriter() const noexcept { return writer; }

    /** The fitted curves as polylines in drawing millimetres (appended to layer). */
    static void AddCurves (const ImgMath::SplineLists& lists, double mmPerPixel, bool mirror, double widthMm, ShapeLayer& layer);
    /** The points of one spline list in pixel units, consecutive duplicates dropped. */
    static std::vector<VECTOR> Flatten (const ImgMath::SplineListCls& list, double spacing);

private:
    ImportImageData options;
    ImportSettings settings;
    ImportImageGen generator;
    Shapes writer;
};
