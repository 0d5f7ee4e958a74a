/*
 * Turns font files held in memory into juce::Typeface objects and picks one for a font by family
 * name and style. A constant table ties each EmbeddedFace value to its family, its style and the
 * functions that return its bytes. Get uses the enum value as the index into both that table and
 * the process-wide store, while FindForFont searches the table by name and then goes through Get,
 * so both hand out the same objects.
 */
#include "shell/look/EmbeddedTypefaces.h"

#include "shell/look/EmbeddedFontData.h"

#include <array>
#include <cstddef>
#include <mutex>

namespace
{
struct FaceSource
{
    // Repeats the row's own position, so that Get can check the order of the table and FindForFont
    // can pass the row it picked to Get.
    EmbeddedFace face;
    const char* family;
    bool bold;
    bool italic;
    const void* (*data)() noexcept;
    std::size_t (*size)() noexcept;
};

// One row per carried face, in the order of EmbeddedFace.
constexpr std::array<FaceSource, 9> faceSources { {
    { EmbeddedFace::PanelBold,      "Courier Prime Sans", true,  false, Corvantix::FontPanelBoldData,      Corvantix::FontPanelBoldDataSize },
    { EmbeddedFace::PanelRegular,   "Courier Prime Sans", false, false, Corvantix::FontPanelRegularData,   Corvantix::FontPanelRegularDataSize },
    { EmbeddedFace::Code,           "DejaVu Sans Mono",   false, false, Corvantix::FontCodeData,           Corvantix::FontCodeDataSize },
    { EmbeddedFace::CodeBold,       "DejaVu Sans Mono",   true,  false, Corvantix::FontCodeBoldData,       Corvantix::FontCodeBoldDataSize },
    { EmbeddedFace::CodeItalic,     "DejaVu Sans Mono",   false, true,  Corvantix::FontCodeItalicData,     Corvantix::FontCodeItalicDataSize },
    { EmbeddedFace::CodeBoldItalic, "DejaVu Sans Mono",   true,  true,  Corvantix::FontCodeBoldItalicData, Corvantix::FontCodeBoldItalicDataSize },
    { EmbeddedFace::Title,          "DejaVu Serif",       false, false, Corvantix::FontTitleData,          Corvantix::FontTitleDataSize },
    { EmbeddedFace::Ui,             "DejaVu Sans",        false, false, Corvantix::FontUiData,             Corvantix::FontUiDataSize },
    { EmbeddedFace::UiBold,         "DejaVu Sans",        true,  false, Corvantix::FontUiBoldData,         Corvantix::FontUiBoldDataSize },
} };

/** The typefaces, each made at its first use. The one instance lives for the
    process: the typefaces are handed out as shared pointers and must outlast
    every font made on them. */
struct TypefaceStore
{
    // Flag and typeface of a face share one index. As each face has its own flag, making one does
    // not hold up a thread that asks for another.
    std::array<std::once_flag, faceSources.size()> made;
    std::array<juce::Typeface::Ptr, faceSources.size()> faces;

    static TypefaceStore& Instance()
    {
        static TypefaceStore store;
        return store;
    }
};

/** How far a carried face is from the asked style: 0 exact; italic counts less than bold. */
int styleDistance (const FaceSource& source, bool bold, bool italic) noexcept
{
    // Asked for bold italic in "Courier Prime Sans", the bold row scores 1 and the regular row 3,
    // so weight is kept and slant is given up. Rows of one family differ in style, so two of them
    // never score the same.
    return (source.bold != bold ? 2 : 0) + (source.italic != italic ? 1 : 0);
}
}

juce::Typeface::Ptr EmbeddedTypefaces::Get (EmbeddedFace face)
{
    const auto index = (size_t) face;
    // Checked in debug builds only: a new enum value needs its table row at the same position, or
    // the wrong face is made.
    jassert (index < faceSources.size() && faceSources[index].face == face);
    auto& store = TypefaceStore::Instance();
    std::call_once (store.made[index], [&store, index]
    {
        const auto& source = faceSources[index];
        store.faces[index] = juce::Typeface::createSystemTypefaceFor (source.data(), source.size());
    });
    // call_once returns only when the making is finished, whichever thread did it, so the slot is
    // filled before it is read here.
    return store.faces[index];
}

juce::Typeface::Ptr EmbeddedTypefaces::FindForFont (const juce::Font& font)
{
    const auto family = font.getTypefaceName();
    const FaceSource* best = nullptr;
    int bestDistance = 0;

    for (const auto& source : faceSources)
    {
        if (! family.equalsIgnoreCase (source.family))
            continue;
        const int distance = styleDistance (source, font.isBold(), font.isItalic());
        if (best == nullptr || distance < bestDistance)
        {
            best = &source;
            bestDistance = distance;
        }
    }
    return best != nullptr ? Get (best->face) : nullptr;
}

juce::String EmbeddedTypefaces::UiFamilyName()
{
    // Relies on the table being in enum order, as Get does.
    return faceSources[(size_t) EmbeddedFace::Ui].family;
}
