#pragma once

#include "import/image/ImagePreviewWorker.h"
#include "import/image/ImportImageData.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyImage.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySeparatorV.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextButton.h"

#include <memory>

/** The options dialog of the image import with its preview. It edits an
    import option record in place (every change of a widget goes into the
    record at once, so OK adds nothing) and shows the picture as loaded
    ("Source") or after the whole processing chain ("Preview").

    The preview is computed off the message thread by an ImagePreviewWorker
    on a copy of the picture with the options of the moment; the dialog
    stays responsive, "Stop" (or a new "Preview", or closing the dialog)
    cancels the run, and the finished picture is handed to the message
    thread, which shows it only if the dialog still exists and the run is
    still the latest. A cancelled or failed run leaves the preview black.
    Message thread, apart from the worker. */
class Comp_DlgImportImage : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    /** The record stays the caller's and must outlive the dialog. */
    explicit Comp_DlgImportImage (ImportImageData* record);
    ~Comp_DlgImportImage() override;

    void OnOK() override {}
    void OnOtherButton (juce::Button* button) override;
    void ResizedContent (juce::Rectangle<int>& area) override;

    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    /** Starts a preview with the record as it stands. */
    void StartPreview();
    void StopPreview();
    void ShowSource();
    bool IsPreviewRunning() const { return worker != nullptr && worker->IsRunning(); }
    /** Counts the previews shown (finished runs whose picture reached the dialog). */
    int GetPreviewsShown() const noexcept { return previewsShown; }

    ImportImageData& GetRecord() noexcept { return data; }
    const ImgMath::ImageCls& GetSource() const noexcept { return source; }
    const juce::Image& GetPreviewImage() const { return preview.GetImage(); }

    // The widgets, for the tests that drive them.
    MyRadioButton grayscale, invert;
    MyComboBox dither;
    MySlider ditherColors;
    MyRadioButton backgroundUse;
    MyRadioButton quantize;
    MySlider quantizeColors;
    MyRadioButton despeckle;
    MySlider despeckleLevel, despeckleTightness;
    MyRadioButton edgeDetection;
    MyTextButton previewButton, sourceButton, stopButton;

private:
    void build();
    void showPicture (const ImgMath::ImageCls& picture);
    void previewFinished (std::shared_ptr<const ImgMath::ImageCls> picture, bool cancelled);

    ImportImageData& data;
    ImgMath::ImageCls source;
    juce::Label title;
    MySeparatorH topSeparator;
    MySeparatorV columnSeparator;
    MyImage preview { "Preview", juce::Image() };
    std::unique_ptr<ImagePreviewWorker> worker;
    int previewsShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_DlgImportImage)
};
