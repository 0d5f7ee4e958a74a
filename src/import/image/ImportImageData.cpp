/*
 * Carries the image import options between the settings entries and the record the import works
 * with. One field list is expanded twice, with reading macros and with storing macros, so both
 * directions cover the same fields, and a field added to the list is loaded and saved together.
 * File and SpindleSpeed are not in the list: FillFrom leaves them as they are and StoreInto does
 * not write them.
 */
#include "import/image/ImportImageData.h"

#include "settings/SettingsStruct.h"

// Every persisted field once, in the settings' order: its kind and its name
// after "importImage_".
#define CORVANTIX_IMPORT_IMAGE_FIELDS(INT, DOUBLE, FLAG, COLOUR) \
    FLAG (Grayscale) FLAG (Invert) INT (Dither) INT (DitherColors) FLAG (BackgroundColorUse) COLOUR (BackgroundColor) \
    FLAG (Quantize) INT (QuantizeColors) FLAG (Despeckle) INT (DespeckleLevel) DOUBLE (DespeckleTightness) \
    FLAG (SingleChannel) INT (EdgeDetection) FLAG (UseWidths) DOUBLE (FeedSpeed) DOUBLE (PlungeSpeed) \
    DOUBLE (SafeHeight) DOUBLE (StartHeight) DOUBLE (CutHeight) FLAG (UseToolChange) FLAG (UseToolChangeOffset) \
    FLAG (UseSpindle) FLAG (UseFlood) FLAG (UseMist) FLAG (Mirror) DOUBLE (SizeX) DOUBLE (SizeY)

void ImportImageData::FillFrom (const SettingsStruct& s)
{
#define READ_VALUE(name) name = s.importImage_##name;
// Zero and negative entries read as false; storing writes back just 1 or 0.
#define READ_FLAG(name) name = s.importImage_##name > 0;
// The casts keep the bit pattern: 0xFFFFFFFF is stored as -1 and reads back unchanged.
#define READ_COLOUR(name) name = (uint32_t) s.importImage_##name;
    CORVANTIX_IMPORT_IMAGE_FIELDS (READ_VALUE, READ_VALUE, READ_FLAG, READ_COLOUR)
#undef READ_VALUE
#undef READ_FLAG
#undef READ_COLOUR
}

ImportImageData ImportImageData::FromSettings (const SettingsStruct& s, const juce::File& file)
{
    ImportImageData d;
    d.File = file;
    d.FillFrom (s);
    return d;
}

void ImportImageData::StoreInto (SettingsStruct& s) const
{
#define STORE_VALUE(name) s.importImage_##name = name;
#define STORE_FLAG(name) s.importImage_##name = name ? 1 : 0;
#define STORE_COLOUR(name) s.importImage_##name = (int32_t) name;
    CORVANTIX_IMPORT_IMAGE_FIELDS (STORE_VALUE, STORE_VALUE, STORE_FLAG, STORE_COLOUR)
#undef STORE_VALUE
#undef STORE_FLAG
#undef STORE_COLOUR
}

// SizeX wins when both sizes are set: 100 mm over 400 pixels gives 0.25, whatever SizeY says. A
// zero width or height falls through, so there is no division by zero.
double ImportImageData::MillimetresPerPixel (int width, int height) const noexcept
{
    if (SizeX > 0.0 && width > 0)
        return SizeX / width;
    if (SizeY > 0.0 && height > 0)
        return SizeY / height;
    return pixelSize;
}
