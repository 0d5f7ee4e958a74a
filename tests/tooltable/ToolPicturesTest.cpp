// The tool type pictures and drawings: which types share an image and which
// have none, the size and content of each, the drawings' letters against the
// units texts of the Parameters page, the General and Parameters pages
// showing them, and the pages and the whole artwork compared with reference
// images (tests/data/tooltable; tools/update-reference-images.sh writes them
// again after a deliberate change of the artwork).
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "tooltable/Comp_ToolTablePanelGeneral.h"
#include "tooltable/Comp_ToolTablePanelParams.h"
#include "tooltable/ToolPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using CorvantixTest::MatchesReference;
using CorvantixTest::RenderComponent;

namespace
{
class ToolPictures : public CorvantixTest::LookFixture {};

/** The pixels of an image as bytes, for telling images apart in bulk. */
std::string PixelBytes (const juce::Image& image)
{
    // Every image is brought to one format first, so that equal pixels give equal bytes whatever
    // format the image came in.
    const auto argb = image.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
    std::string bytes;
    // Rows are copied one by one, and only width times pixel stride bytes of each, because a
    // bitmap line may end in padding that would make equal images differ.
    for (int y = 0; y < data.height; ++y)
        bytes.append ((const char*) data.getLinePointer (y), (size_t) (data.width * data.pixelStride));
    return bytes;
}

// Counts pixels with an alpha above 64 of 255, so the faint edge pixels of antialiasing do not
// pass for a drawn outline.
int OpaquePixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 64 ? 1 : 0;
    return count;
}

// Looks only at the outermost rows and columns and wants an alpha of exactly 0 there: artwork that
// touches the edge, even faintly, fails. The image must be valid and not empty.
bool TransparentBorder (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    for (int x = 0; x < w; ++x)
        if (image.getPixelAt (x, 0).getAlpha() != 0 || image.getPixelAt (x, h - 1).getAlpha() != 0)
            return false;
    for (int y = 0; y < h; ++y)
        if (image.getPixelAt (0, y).getAlpha() != 0 || image.getPixelAt (w - 1, y).getAlpha() != 0)
            return false;
    return true;
}

/** Which types share artwork: the type whose image each type shows, or -1 for none. */
struct Sharing
{
    const char* what;
    std::function<juce::Image (int)> image;
    // Gives t itself for a type that owns its image, another type for one that borrows, and a
    // negative number for no image. The tests use "sameAs (t) == t" to visit each image once.
    std::function<int (int)> sameAs;
    // The size every image must have, and how many different images all the types together yield.
    int width, height, distinct;
};

// Types 1 to 31 have a picture, and 14, 21 and 23 borrow that of the type before them, which
// leaves 31 - 3 = 28 different ones.
const Sharing pictures { "picture", ToolTypePicture,
                         [] (int t)
                         {
                             if (t == 14 || t == 21 || t == 23)
                                 return t - 1;
                             return t >= 1 && t <= 31 ? t : -1;
                         },
                         80, 80, 28 };

// Types 1 to 24 and 31 have a drawing, 25 in all. Types 2, 14, 21 and 23 borrow from the type
// before them, which leaves 21. Type 2 thus has a picture of its own but shares its drawing.
const Sharing drawings { "drawing", ToolTypeDrawing,
                         [] (int t)
                         {
                             if (t == 2 || t == 14 || t == 21 || t == 23)
                                 return t - 1;
                             return (t >= 1 && t <= 24) || t == 31 ? t : -1;
                         },
                         200, 300, 21 };

/** The letters in parentheses after the units of the page's visible fields: "mm (TL)" gives "TL". */
std::set<juce::String> VisibleLetters (Comp_ToolTablePanelParams& page)
{
    std::set<juce::String> letters;
    // The diameter slider is a member outside the fields array, so it has to be added by hand or
    // its letter would be missed.
    std::vector<MySlider*> all { &page.diameter };
    for (auto& f : page.fields)
        all.push_back (&f);
    for (MySlider* f : all)
    {
        const auto units = f->GetUnitsText();
        // isVisible() reads the field's own flag, not whether it is on a screen, so this works on
        // a page that never gets a window.
        if (f->isVisible() && units.containsChar ('('))
            letters.insert (units.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false));
    }
    return letters;
}

/** A page on the window colour, as the dialog shows it. */
struct Sheet : public juce::Component
{
    // The page is only referenced, not owned, so it has to be declared before its sheet and
    // outlive it.
    Sheet (juce::Component& page, int w, int h)
    {
        setSize (w, h);
        addAndMakeVisible (page);
        page.setBounds (getLocalBounds());
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MySettings.uiColorBack)); }
};

const CorvantixTest::ImageTolerance pageTolerance { 24, 40 };
} // namespace

TEST_F (ToolPictures, SharedTypesShowOneImageAndTypesWithoutArtworkShowNone)
{
    for (const Sharing* s : { &pictures, &drawings })
    {
        SCOPED_TRACE (s->what);
        std::set<std::string> seen;
        // The range runs past both ends of 1 to 31, so numbers that are no type at all must give
        // an invalid image too.
        for (int t = -2; t <= 33; ++t)
        {
            SCOPED_TRACE ("type " + std::to_string (t));
            const juce::Image image = s->image (t);
            if (s->sameAs (t) < 0)
            {
                EXPECT_FALSE (image.isValid());
                continue;
            }
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), s->width);
            EXPECT_EQ (image.getHeight(), s->height);
            EXPECT_TRUE (image.hasAlphaChannel());
            EXPECT_TRUE (TransparentBorder (image)) << "the artwork stands on a transparent background";
            // At least one pixel in fifty: more than 128 for an 80 x 80 picture, more than 1200
            // for a 200 x 300 drawing.
            EXPECT_GT (OpaquePixels (image), s->width * s->height / 50) << "the outline is drawn";
            if (s->sameAs (t) != t)
            {
                // Comparing two juce::Image objects compares the pixel data they refer to, not the
                // pixels. An equal looking copy would fail here.
                EXPECT_TRUE (image == s->image (s->sameAs (t))) << "one image for both types";
            }
            // Borrowed images add bytes that are already in the set, so its size ends up as the
            // number of different images.
            seen.insert (PixelBytes (image));
        }
        EXPECT_EQ ((int) seen.size(), s->distinct) << "every other type looks different";
    }
    EXPECT_TRUE (ToolTypePicture (7) == ToolTypePicture (7)) << "drawn once and kept";
}

TEST_F (ToolPictures, EachDrawingCarriesTheLettersOfTheFieldsItsTypesShow)
{
    // The page keeps a pointer to the entry and reads later changes through it, so the entry is
    // declared first and outlives the page.
    ToolEntry entry;
    Comp_ToolTablePanelParams page (nullptr, &entry);
    page.setSize (600, 900);
    // By the type whose drawing a type shows: the letters its types show, and those it marks.
    std::map<int, std::set<juce::String>> shown, drawn;
    for (int t = 0; t <= 32; ++t)
    {
        SCOPED_TRACE ("type " + std::to_string (t));
        entry.Reset();
        entry.type = t;
        page.UpdateFromTool();
        const auto onPage = VisibleLetters (page);
        const auto letters = ToolTypeDrawingLetters (t);
        // Types that share a drawing collect under one key: 13 and 14 both under 13.
        const int key = drawings.sameAs (t);
        if (key < 0)
        {
            EXPECT_TRUE (letters.isEmpty());
            continue;
        }
        // First direction, checked per type: each letter beside a visible field must be marked in
        // the drawing.
        for (const auto& l : onPage)
            EXPECT_TRUE (letters.contains (l)) << "the page shows (" << l << ") but the drawing has no " << l;
        shown[key].insert (onPage.begin(), onPage.end());
        drawn[key].insert (letters.begin(), letters.end());
    }
    // The other direction has to wait until all types are collected, because a shared drawing may
    // mark a letter that only one of its types shows.
    for (const auto& [key, letters] : drawn)
        for (const auto& l : letters)
            EXPECT_EQ (shown[key].count (l), 1u) << "the drawing of type " << key << " marks " << l
                                                << ", which none of its types shows";
}

TEST_F (ToolPictures, TheGeneralPageShowsThePictureOfTheTypeFromTheEntryAndFromTheCombo)
{
    ToolEntry entry;
    entry.type = 14;
    Comp_ToolTablePanelGeneral page (nullptr, &entry);
    page.setSize (600, 420);
    EXPECT_FALSE (page.picture.GetImage().isValid()) << "no picture before the first refresh";

    page.UpdateFromTool();
    EXPECT_TRUE (page.picture.GetImage() == ToolTypePicture (14));
    EXPECT_EQ (page.picture.getBounds().getWidth(), 80);
    EXPECT_EQ (page.picture.getBounds().getHeight(), 80);
    EXPECT_EQ (page.picture.getY(), page.type.getY());

    // Choosing a type in the combo shows its picture at once, before any refresh.
    page.ValueChangedInt (&page.type, 1000 + 22);
    // The combo's ids are 1000 plus the type, so 1022 stores type 22 and 1000 stores type 0, which
    // has no picture.
    EXPECT_EQ (entry.type, 22);
    EXPECT_TRUE (page.picture.GetImage() == ToolTypePicture (22));
    page.ValueChangedInt (&page.type, 1000);
    EXPECT_EQ (entry.type, 0);
    EXPECT_FALSE (page.picture.GetImage().isValid());

    // Type 31 comes first so that a picture is there for type 0 to remove.
    for (int t : { 31, 0, 40, -1 })
    {
        entry.type = t;
        page.UpdateFromTool();
        EXPECT_EQ (page.picture.GetImage().isValid(), t == 31) << "type " << t;
    }
}

TEST_F (ToolPictures, TheParametersPageShowsTheDrawingOfTheTypeAndNoneWithoutOne)
{
    ToolEntry entry;
    Comp_ToolTablePanelParams page (nullptr, &entry);
    page.setSize (600, 900);
    EXPECT_FALSE (page.drawing.GetImage().isValid());
    // A mix of borrowed drawings (23, 2), own ones (31, 24), a type with a picture but no drawing
    // (26), no type (0) and a number out of range (40). Those without a drawing follow one that
    // has it, so a stale image would show.
    for (int t : { 23, 2, 31, 26, 0, 24, 40 })
    {
        SCOPED_TRACE ("type " + std::to_string (t));
        entry.type = t;
        page.UpdateFromTool();
        EXPECT_TRUE (page.drawing.GetImage() == ToolTypeDrawing (t));
        // Two invalid images also compare equal, so the check above proves nothing for types
        // without a drawing. This one does.
        EXPECT_EQ (page.drawing.GetImage().isValid(), (t >= 1 && t <= 24) || t == 31);
        // The drawing's component stays visible at full size even when it is empty.
        EXPECT_TRUE (page.drawing.isVisible());
        EXPECT_EQ (page.drawing.getWidth(), 200);
        EXPECT_EQ (page.drawing.getHeight(), 300);
        for (auto& separator : page.separators)
        {
            if (! separator.isVisible())
                continue;
            EXPECT_LT (separator.getRight(), page.drawing.getX()) << "a group's line stops short of the drawing";
        }
    }
}

TEST_F (ToolPictures, TheGeneralAndParametersPagesLookAsTheirReferences)
{
    ToolEntry entry;
    entry.number = 12;
    entry.comment = "Drill 6.8 for M8";
    entry.type = 13;
    entry.diameter = 6.8;
    entry.feed = 420;
    entry.spindleSpeed = 2800;
    Comp_ToolTablePanelGeneral general (nullptr, &entry);
    Sheet generalSheet (general, 520, 330);
    general.UpdateFromTool();
    EXPECT_TRUE (MatchesReference (RenderComponent (generalSheet), "tooltable/general-twist-drill.png", pageTolerance));

    // The entry is reused for the second page. The general page has already been rendered, so it
    // is not affected.
    entry.type = 3;
    entry.diameter = 10;
    entry.totalLength = 72;
    entry.length = 40;
    entry.shankDiameter = 10;
    entry.fluteLength = 22;
    entry.fluteCount = 4;
    entry.cornerRadius = 1;
    Comp_ToolTablePanelParams params (nullptr, &entry);
    Sheet paramsSheet (params, 520, 560);
    params.UpdateFromTool();
    EXPECT_TRUE (MatchesReference (RenderComponent (paramsSheet), "tooltable/params-bull-nose.png", pageTolerance));
}

TEST_F (ToolPictures, AllPicturesAndDrawingsLookAsTheirReference)
{
    // Every distinct image once, pictures in a row of 14 over drawings in rows of 7.
    std::vector<juce::Image> shownPictures, shownDrawings;
    for (int t = 1; t <= 31; ++t)
    {
        // Only types that own their image are taken: 28 pictures and 21 drawings.
        if (pictures.sameAs (t) == t)
            shownPictures.push_back (ToolTypePicture (t));
        if (drawings.sameAs (t) == t)
            shownDrawings.push_back (ToolTypeDrawing (t));
    }
    // 7 x 204 = 14 x 102 = 1428 pixels wide, so both grids share one width. The height is two
    // picture rows of 84 and three drawing rows of 304, 1080 in all.
    juce::Image sheet (juce::Image::ARGB, 7 * 204, 2 * 84 + 3 * 304, true);
    {
        // The inner block ends the Graphics object, and with it all drawing, before the sheet is
        // compared.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (MySettings.uiColorBack));
        for (size_t i = 0; i < shownPictures.size(); ++i)
            g.drawImageAt (shownPictures[i], (int) (i % 14) * 102, (int) (i / 14) * 84);
        // Drawing 8 goes to column 1, row 1: x = 204, y = 168 + 304 = 472.
        for (size_t i = 0; i < shownDrawings.size(); ++i)
            g.drawImageAt (shownDrawings[i], (int) (i % 7) * 204, 2 * 84 + (int) (i / 7) * 304);
    }
    EXPECT_TRUE (MatchesReference (sheet, "tooltable/artwork.png", { 24, 60 }));
}
