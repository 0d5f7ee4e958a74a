// The look's colour table, skin image and typefaces, and the measures it gives
// the framework (menu and tab sizes, title-bar buttons), as the settings drive them.
#include "WidgetSheets.h"

#include "settings/SettingsText.h"
#include "shell/look/Fonts.h"
#include "support/TempFolder.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"

namespace
{
// The tests write to MySettings and then ask the look for the outcome. Colours and the skin pass
// through ApplyLookAndFeelColours(), which setMainColours() and setSkin() call after storing the
// values. The menu, tab and title-bar measures are queried straight after a setting is changed,
// without that call, so they have to follow the settings at once. Rendered sheets and single
// pixels confirm that the colours and the skin reach the screen, and fonts are compared by the
// typeface they resolve to.
class LookAndFeelTest : public CorvantixTest::LookFixture {};

// The three colours differ in every channel, so two entries that were swapped in the table cannot
// pass by chance.
const juce::Colour text (0xff102030u), back (0xff405060u), outline (0xff708090u);

void setMainColours()
{
    MySettings.uiColorText = text.getARGB();
    MySettings.uiColorBack = back.getARGB();
    MySettings.uiColorOutline = outline.getARGB();
    // This has to come last: the look's table is checked against the values stored just above.
    ApplyLookAndFeelColours();
}

// An empty path stands for no skin.
void setSkin (const juce::String& path)
{
    SettingsText::Set (MySettings.uiColorSkin, path);
    ApplyLookAndFeelColours();
}
}

TEST_F (LookAndFeelTest, ColourTableFollowsTheSettingsColours)
{
    setMainColours();
    // These three do not depend on the settings: the rows that use them, or shades of them, must
    // stay the same whatever the main colours are.
    const juce::Colour clear (0x00000000u), black (0xff000000u), smoke (0xfff5f5f5u);
    const struct { int id; juce::Colour expected; } cases[] = {
        { 0x1000204, text },                        // caret
        { 0x1000281, text }, { 0x1000280, clear }, { 0x1000282, clear },    // label
        { 0x1000201, text }, { 0x1000200, back }, { 0x1000205, outline },   // text editor
        { 0x1000202, back.contrasting (0.15f) }, { 0x1000206, outline.contrasting (0.15f) }, { 0x1000207, clear },
        { 0x1000a00, text }, { 0x1000b00, back }, { 0x1000c00, outline }, { 0x1000e00, text.contrasting (0.25f) },
        { 0x1000600, text }, { 0x1000700, back }, { 0x1000900, back },      // popup menu
        { 0x1002820, text }, { 0x1002800, back }, { 0x1002810, outline },   // list box
        { 0x1003800, back }, { 0x1003810, text }, { 0x1003830, clear },    // table header, inverted
        { 0x1001400, text }, { 0x1001500, back }, { 0x1001300, text }, { 0x1001310, outline },
        { 0x1001311, juce::Colour (0xffff0000u) }, { 0x1001312, juce::Colour (0xffffff00u) },
        { 0x1000103, black }, { 0x1000102, black }, { 0x1000100, smoke }, { 0x1000101, smoke.contrasting (0.2f) },
        { 0x1006501, black }, { 0x1006502, black }, { 0x1006503, black.withAlpha (0.5f) },
        { 0x1000300, clear }, { 0x1000400, back }, { 0x1000401, outline },  // scroll bar
        { 0x1003200, juce::Colour (MySettings.uiToolbarColorBack) }, { 0x1003210, outline },
        { 0x1001800, back }, { 0x1001810, text }, { 0x1001820, outline },  // alert window, as the windows
        { 0x1000540, text.withAlpha (0.2f) }, { 0x1000541, text },
        { 0x1000640, back }, { 0x1000641, text }, { 0x1000642, text.contrasting (0.25f) },   // file browser
        { 0x1000643, back }, { 0x1000644, text },
    };
    // The id is printed in hex, as the table above writes it, so a failing row can be found by
    // searching for it.
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.expected.getARGB()) << std::hex << "colour id 0x" << c.id;
}

TEST_F (LookAndFeelTest, ChangingAColourSettingChangesTheRenderedImage)
{
    auto before = ShellTest::MakeMenuSheet();
    const auto first = CorvantixTest::RenderComponent (*before);
    before.reset();

    // The old sheet is gone by now and a new one is built after the change, so nothing the first
    // sheet may have taken from the old colours can reach the second image.
    setMainColours();
    auto after = ShellTest::MakeMenuSheet();
    const auto second = CorvantixTest::RenderComponent (*after);

    EXPECT_GT (CorvantixTest::CountDifferentPixels (first, second, 8), 1000);
    // The editor at (200, 40) fills with the new background; the table header's
    // background is the new text colour.
    EXPECT_EQ (second.getPixelAt (350, 52).getARGB(), back.getARGB());
    EXPECT_EQ (second.getPixelAt (360, 152).getARGB(), text.getARGB());
}

TEST_F (LookAndFeelTest, SkinImageFollowsTheSetting)
{
    CorvantixTest::TempFolder folder;
    const auto skin = folder.File ("skin.png");
    {
        juce::Image tile (juce::Image::ARGB, 4, 4, true);
        tile.clear (tile.getBounds(), juce::Colours::orange);
        // The inner block ends the stream before the skin is loaded: FileOutputStream buffers its
        // data, and the destructor writes out the rest and closes the file.
        juce::FileOutputStream out (skin);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (tile, out));
    }
    // A file that exists but does not decode is a different case from a missing one, and both have
    // to end without a skin.
    const auto unreadable = folder.File ("broken.png");
    ASSERT_TRUE (unreadable.replaceWithText ("not an image"));

    setSkin ({});
    EXPECT_FALSE (look.GetSkinImage().isValid());
    setSkin (folder.File ("missing.png").getFullPathName());
    EXPECT_FALSE (look.GetSkinImage().isValid());
    setSkin (skin.getFullPathName());
    ASSERT_TRUE (look.GetSkinImage().isValid());

    // Window backgrounds tile the skin over the window colour.
    juce::Image window (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (window);
        juce::ResizableWindow dummy ("w", false);
        look.fillResizableWindowBackground (g, 20, 20, {}, dummy);
    }
    // The tile is only 4 x 4, so this pixel is orange only if the skin is repeated; drawn once in
    // the corner it would not reach here.
    EXPECT_EQ (window.getPixelAt (10, 10).getARGB(), juce::Colours::orange.getARGB());

    setSkin (unreadable.getFullPathName());
    EXPECT_FALSE (look.GetSkinImage().isValid());
    // The valid skin is loaded again so that the missing file which follows has something to drop.
    // The broken file above likewise came straight after a valid one.
    setSkin (skin.getFullPathName());
    setSkin (folder.File ("gone.png").getFullPathName());
    EXPECT_FALSE (look.GetSkinImage().isValid()) << "an invalid name drops the old skin";
}

TEST_F (LookAndFeelTest, FontsAreOnTheEmbeddedFaces)
{
    // The UI face named by the settings, and fonts that name no face at all, both resolve to the built-in face.
    const auto ui = Corvantix::CreateUIFont (15).getTypefacePtr();
    const auto unnamed = juce::Font (15.0f).getTypefacePtr();
    // Pointers are compared, not names, so an installed system font with the same name would not
    // pass.
    EXPECT_EQ (ui.get(), EmbeddedTypefaces::Get (EmbeddedFace::Ui).get());
    EXPECT_EQ (unnamed.get(), EmbeddedTypefaces::Get (EmbeddedFace::Ui).get());
    EXPECT_EQ (Corvantix::CreateUIFontBold (15).getTypefacePtr().get(), EmbeddedTypefaces::Get (EmbeddedFace::UiBold).get());

    // CreateTitleFont() takes no size, so its height of 20 is a fixed value, while the other fonts
    // must keep the height they were asked for.
    const struct { juce::Font font; EmbeddedFace face; float height; } cases[] = {
        { Corvantix::CreatePanelFont (30), EmbeddedFace::PanelBold, 30 },
        { Corvantix::CreatePanelFontRegular (12), EmbeddedFace::PanelRegular, 12 },
        { Corvantix::CreateCodeFont (14), EmbeddedFace::Code, 14 },
        { Corvantix::CreateCodeFontBold (14), EmbeddedFace::CodeBold, 14 },
        { Corvantix::CreateCodeFontItalic (14), EmbeddedFace::CodeItalic, 14 },
        { Corvantix::CreateCodeFontBoldItalic (14), EmbeddedFace::CodeBoldItalic, 14 },
        { Corvantix::CreateSplashTitleFont (50), EmbeddedFace::Title, 50 },
        { Corvantix::CreateTitleFont(), EmbeddedFace::UiBold, 20 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr().get(), EmbeddedTypefaces::Get (c.face).get()) << (int) c.face;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << (int) c.face;
        EXPECT_GT (c.font.getStringWidth ("G01 X10"), 0) << "the face has glyphs: " << (int) c.face;
    }
    // If every face had fallen back to one and the same typeface, the comparisons above would
    // still hold; this one would not.
    EXPECT_NE (Corvantix::CreateCodeFont (14).getTypefacePtr()->getName(),
               Corvantix::CreatePanelFont (14).getTypefacePtr()->getName());
}

TEST_F (LookAndFeelTest, MenuSizesFollowTheMenuSizeSetting)
{
    MySettings.uiMenuSize = 30;
    EXPECT_EQ (look.getDefaultMenuBarHeight(), 28);
    // The font height is the menu size divided by 1.4, about 21.4 for a size of 30.
    EXPECT_NEAR (look.getPopupMenuFont().getHeight(), 30 / 1.4f, 1e-4);

    int w = 0, h = 0;
    // The 17 is the item height the framework suggests; the result must come from the setting
    // instead. Both w and h are outputs and are overwritten by the second call.
    look.getIdealPopupMenuItemSize ("Open ...", false, 17, w, h);
    EXPECT_EQ (h, 30) << "the menu's own item height is ignored";
    EXPECT_EQ (w, look.getPopupMenuFont().getStringWidth ("Open ...") + 60);
    // The second argument marks a separator, which gets 50 x 10 although ordinary items are 30
    // high here.
    look.getIdealPopupMenuItemSize ({}, true, 17, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 10);
}

TEST_F (LookAndFeelTest, TabMeasuresFollowTheCornerRadius)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("A long tab caption", juce::Colours::black, -1);
    auto& button = *bar.getTabButton (0);

    // The overlap is twice the small radius as a whole number: 2 x 6 = 12, and 2 x 2.6 = 5.2
    // becomes 5. The second row uses two different radii to show which one counts. The width is 70
    // plus the overlap.
    const struct { float radius, small; int overlap, width; } cases[] = {
        { 0, 0, 0, 70 },
        { 10, 6, 12, 82 },
        { 2.6f, 2.6f, 5, 75 },
    };
    for (const auto& c : cases)
    {
        MySettings.uiOutlineRadius = c.radius;
        MySettings.uiOutlineRadiusSmall = c.small;
        EXPECT_EQ (look.getTabButtonOverlap (28), c.overlap) << c.radius;
        EXPECT_EQ (look.getTabButtonBestWidth (button, 28), c.width) << "whatever the text; radius " << c.radius;
    }
}

TEST_F (LookAndFeelTest, TitleBarButtonsArePlacedFromTheSettings)
{
    // The buttons come out 24 square, the sum of these two settings.
    MySettings.uiGap = 4;
    MySettings.uiMenuDlgSize = 20;
    juce::DocumentWindow window ("w", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    juce::TextButton minimise, maximise, close;

    // Placed from the right, close starts at 270, maximise 30 further left at 240 and minimise 24
    // further left at 216, so the gap of 6 between close and maximise is not repeated.
    look.positionDocumentWindowButtons (window, 0, 0, 300, 30, &minimise, &maximise, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (300 - 24 - 6, 5, 24, 24));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (270 - 30, 5, 24, 24));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (240 - 24, 5, 24, 24));

    // On the left the order runs the other way: close comes first at 10 + 4 = 14, and minimise
    // follows directly at 14 + 24 = 38. The missing maximise button leaves no hole.
    look.positionDocumentWindowButtons (window, 10, 0, 300, 30, &minimise, nullptr, &close, true);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (14, 5, 24, 24));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (38, 5, 24, 24));

    look.positionDocumentWindowButtons (window, 0, 0, 300, 30, &minimise, nullptr, nullptr, false);
    EXPECT_EQ (minimise.getBounds().getX(), 300 - 24 - 6) << "with no close or maximise button minimise takes the right";
}

TEST_F (LookAndFeelTest, TitleBarButtonsAreMadeForTheThreeKinds)
{
    const struct { int type; const char* name; } cases[] = {
        { juce::DocumentWindow::closeButton, "close" },
        { juce::DocumentWindow::minimiseButton, "minimise" },
        { juce::DocumentWindow::maximiseButton, "maximise" },
    };
    for (const auto& c : cases)
    {
        // The look hands over a new button that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<juce::Button> b (look.createDocumentWindowButton (c.type));
        ASSERT_NE (b, nullptr) << c.name;
        EXPECT_EQ (b->getName(), c.name);
    }
    // The three kinds are the bits 1, 2 and 4, so 8 is none of them and must give null.
    EXPECT_EQ (look.createDocumentWindowButton (8), nullptr);

    // The maximise button shows two squares while toggled on.
    std::unique_ptr<juce::Button> maximise (look.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
    // A new button has no size, and without one there would be nothing to render or compare.
    maximise->setSize (24, 24);
    const auto normal = CorvantixTest::RenderComponent (*maximise);
    maximise->setToggleState (true, juce::dontSendNotification);
    const auto toggled = CorvantixTest::RenderComponent (*maximise);
    EXPECT_GT (CorvantixTest::CountDifferentPixels (normal, toggled, 8), 10);
}
