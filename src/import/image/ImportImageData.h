#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct SettingsStruct;

/** The options of an image import: how the picture is processed and traced
    (Grayscale to UseWidths) and how the traced drawing is cut (the rest).
    Filled from the settings entries "importImage_..." when the import opens
    its dialog, edited in place by the dialog and copied by the converter.

    A plain value record. Lengths in millimetres and feeds in mm/min whatever
    the "units" setting says. SizeX and SizeY give the size of the traced
    drawing: the picture is scaled to SizeX wide (or, with SizeX 0, to SizeY
    high), keeping its proportions; with both 0 a pixel is pixelSize. */
struct ImportImageData
{
    /** mm per pixel when neither size is given: a pixel of a 96 dpi picture. */
    static constexpr double pixelSize = 25.4 / 96.0;

    juce::File File;
    bool Grayscale = false;
    bool Invert = false;
    int32_t Dither = 0;
    int32_t DitherColors = 8;
    bool BackgroundColorUse = false;
    uint32_t BackgroundColor = 0xFFFFFFFFu;
    bool Quantize = true;
    int32_t QuantizeColors = 2;
    bool Despeckle = true;
    int32_t DespeckleLevel = 8;
    double DespeckleTightness = 2.0;
    bool SingleChannel = false;
    int32_t EdgeDetection = 0;      ///< 0 none, 1 outline, 2 centreline
    bool UseWidths = false;
    double FeedSpeed = 1500.0;      ///< mm/min
    double PlungeSpeed = 100.0;     ///< mm/min
    double SafeHeight = 5.0;        ///< mm
    double StartHeight = 0.0;       ///< mm
    double CutHeight = -3.0;        ///< mm
    bool UseToolChange = false;
    bool UseToolChangeOffset = false;
    bool UseSpindle = true;
    double SpindleSpeed = -1.0;     ///< rpm; no settings entry
    bool UseFlood = false;
    bool UseMist = false;
    bool Mirror = false;            ///< the drawing mirrored in X
    double SizeX = 0.0;             ///< mm
    double SizeY = 0.0;             ///< mm

    void FillFrom (const SettingsStruct& s);
    static ImportImageData FromSettings (const SettingsStruct& s, const juce::File& file);
    void StoreInto (SettingsStruct& s) const;

    /** Millimetres per pixel for a picture of that size. */
    double MillimetresPerPixel (int width, int height) const noexcept;
};
