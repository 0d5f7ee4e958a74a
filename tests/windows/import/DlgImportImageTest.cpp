// The image import options dialog: the record edited in place by its
// widgets, and the preview computed off the message thread: the dialog's
// message loop keeps running while the chain works, the traced picture
// arrives once finished, and a stopped preview shows black.
#include "../../widgets/input/XDo.h"

#include "import/image/ImgImage.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "windows/import/Comp_DlgImportImage.h"

#include <gtest/gtest.h>

namespace
{
class DlgImportImage : public CorvantixTest::LookFixture
{
};

juce::File Picture (const CorvantixTest::TempFolder& folder, int width, int height)
{
    ImgMath::ImageCls image (width, height, 3);
    image.Fill (255);
    for (int y = height / 4; y < height * 3 / 4; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x)
            image.SetPixel (x, y, 0, 0, 0);
    const juce::File file = folder.File ("picture.png");
    image.SavePng (file);
    return file;
}

/** Runs the message loop until the dialog has shown a preview or the run ended. */
bool WaitForPreview (Comp_DlgImportImage& dialog, int shownBefore)
{
    for (int i = 0; i < 600 && dialog.GetPreviewsShown() == shownBefore; ++i)
        XDo::Pump (50);
    return dialog.GetPreviewsShown() > shownBefore;
}
}

TEST_F (DlgImportImage, WidgetsEditTheRecord)
{
    CorvantixTest::TempFolder folder;
    ImportImageData record;
    record.File = Picture (folder, 40, 30);
    Comp_DlgImportImage dialog (&record);
    ASSERT_TRUE (dialog.GetSource().IsValid());
    EXPECT_TRUE (dialog.grayscale.isEnabled());

    dialog.ToggleChanged (&dialog.grayscale, 0, 1, 1);
    dialog.ToggleChanged (&dialog.edgeDetection, 1, 1, 3);
    dialog.ToggleChanged (&dialog.edgeDetection, 0, 0, 3);    // the button switched off changes nothing
    dialog.ValueChangedInt (&dialog.dither, 3);
    dialog.ValueChangedDouble (&dialog.quantizeColors, 4.5);
    dialog.ValueChangedDouble (&dialog.despeckleTightness, 1.25);
    EXPECT_TRUE (record.Grayscale);
    EXPECT_EQ (record.EdgeDetection, 1);
    EXPECT_EQ (record.Dither, 2);
    EXPECT_EQ (record.QuantizeColors, 5);
    EXPECT_EQ (record.DespeckleTightness, 1.25);

    ImportImageData missing;
    missing.File = folder.File ("none.png");
    Comp_DlgImportImage empty (&missing);
    EXPECT_FALSE (empty.GetSource().IsValid());
    EXPECT_FALSE (empty.previewButton.isEnabled());
}

TEST_F (DlgImportImage, PreviewRunsOffTheMessageThread)
{
    CorvantixTest::TempFolder folder;
    ImportImageData record;
    record.File = Picture (folder, 120, 80);
    record.EdgeDetection = 1;
    record.BackgroundColorUse = true;
    Comp_DlgImportImage dialog (&record);
    dialog.StartPreview();
    ASSERT_TRUE (WaitForPreview (dialog, 0));
    // The traced picture: white with the outline drawn, no longer the black square.
    const juce::Image& shown = dialog.GetPreviewImage();
    ASSERT_EQ (shown.getWidth(), 120);
    EXPECT_EQ (shown.getPixelAt (60, 40).getBrightness(), 1.0f);

    dialog.ShowSource();
    EXPECT_EQ (dialog.GetPreviewImage().getPixelAt (60, 40).getBrightness(), 0.0f);
}

TEST_F (DlgImportImage, StoppedPreviewShowsBlack)
{
    CorvantixTest::TempFolder folder;
    ImportImageData record;
    record.File = Picture (folder, 2400, 1800);
    record.EdgeDetection = 1;
    record.DespeckleLevel = 20;
    Comp_DlgImportImage dialog (&record);
    dialog.StartPreview();
    dialog.StopPreview();
    EXPECT_FALSE (dialog.IsPreviewRunning());
    for (int i = 0; i < 10; ++i)
        XDo::Pump (20);
    EXPECT_EQ (dialog.GetPreviewsShown(), 0);
    EXPECT_EQ (dialog.GetPreviewImage().getPixelAt (10, 10).getBrightness(), 0.0f);

    // A new preview after the stop starts again from the source picture.
    record.DespeckleLevel = 0;
    dialog.StartPreview();
    EXPECT_TRUE (WaitForPreview (dialog, 0));
}
