/*
 * Fills the image import dialog from its option record, then routes widget callbacks back into the
 * record's fields, telling the widgets apart by address. The picture is loaded once, at
 * construction, and that source is what previews start from and what "Source" shows again. A
 * preview runs from StartPreview through the worker to previewFinished, which hands the outcome to
 * showPicture on the message thread. The layout takes the picture's size from the preview widget,
 * so the picture has to be in place before the dialog gets its size.
 */
#include "windows/import/Comp_DlgImportImage.h"

#include "shell/look/Fonts.h"

#include <cmath>

namespace
{
constexpr int rowHeight = 22;
// Rounds to the nearest integer; a bare cast would turn a slider value of 3.9999 into 3 instead of
// 4.
int whole (double v) { return (int) std::round (v); }
}

// The order of steps matters. The file is loaded before build, which enables the controls by
// whether the source is valid, and the picture is shown before setSize, whose layout reads its
// dimensions. Without a readable file the dialog still opens, with its controls disabled.
Comp_DlgImportImage::Comp_DlgImportImage (ImportImageData* record)
    : Comp_WithButtons (false, false), data (*record)
{
    setName ("ImportImage");
    if (data.File.existsAsFile())
        source.LoadFromFile (data.File);
    build();
    if (source.IsValid())
        showPicture (source);
    // The worker's result reaches the dialog on the message thread through a
    // safe pointer: a dialog closed meanwhile is never touched.
    juce::Component::SafePointer<Comp_DlgImportImage> self (this);
    worker = std::make_unique<ImagePreviewWorker> ([self] (std::shared_ptr<const ImgMath::ImageCls> picture, bool cancelled)
    {
        // The copied shared pointer keeps the picture alive until the message is handled, however
        // long the queue is.
        juce::MessageManager::callAsync ([self, picture, cancelled]
        {
            if (auto* dialog = self.getComponent())
                dialog->previewFinished (picture, cancelled);
        });
    });
    setSize (775, 620);
}

Comp_DlgImportImage::~Comp_DlgImportImage()
{
    // Drops the worker while the rest of the dialog still exists. A result already queued is
    // handled later and finds the safe pointer empty.
    worker.reset();
}

void Comp_DlgImportImage::build()
{
    title.setText ("Image", juce::dontSendNotification);
    title.setFont (Corvantix::CreateUIFontBold (20.0f));
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);
    addAndMakeVisible (topSeparator);
    addAndMakeVisible (columnSeparator);

    // Each of these groups has a single button, which is why ToggleChanged accepts just index 0
    // for them. The listener is attached after the state has been filled in.
    const auto toggle = [this] (MyRadioButton& b, const juce::String& caption, bool state, int width)
    {
        if (caption.isNotEmpty())
            b.SetCaption (caption + ":");
        b.AddButton ({}, state, false, width);
        b.SetListener (this);
        addAndMakeVisible (b);
    };
    const auto slider = [this] (MySlider& s, double min, double max, double interval, double defaultValue, double value, int width)
    {
        // The step equals the interval and the drag distance covers the whole range: for 2 to 32
        // that is 30.
        s.SetRange (min, max, interval, interval, max - min, defaultValue);
        s.SetValue (value);
        s.preferredWidth = width;
        s.SetListener (this);
        addAndMakeVisible (s);
    };
    toggle (grayscale, "Grayscale", data.Grayscale, 90);
    toggle (invert, "Invert", data.Invert, 90);
    dither.SetCaption ("Dither:");
    const char* const methods[] = { "None", "Generic", "Floyd-Steinberg", "Jarvis-Judice-Ninke", "Stucki", "Atkinson",
                                    "Burkes", "Sierra", "Sierra Two-Row", "Sierra Lite" };
    for (int i = 0; i < 10; ++i)
        dither.addItem (methods[i], i + 1);
    // Item ids start at 1, one above the stored method: method 2, Floyd-Steinberg, has id 3. A
    // stored value outside 0 to 9 is clamped to the nearest entry for display, without changing
    // the record.
    dither.SetSelectedId (juce::jlimit (0, 9, (int) data.Dither) + 1, juce::dontSendNotification);
    dither.SetListener (this);
    addAndMakeVisible (dither);
    slider (ditherColors, 2, 32, 1, 4, data.DitherColors, 90);
    toggle (backgroundUse, "Back Color", data.BackgroundColorUse, 24);
    toggle (quantize, "Quantize", data.Quantize, 24);
    slider (quantizeColors, 2, 256, 1, 2, data.QuantizeColors, 90);
    toggle (despeckle, "Despeckle", data.Despeckle, 24);
    slider (despeckleLevel, 0, 20, 1, 8, data.DespeckleLevel, 90);
    slider (despeckleTightness, 0, 8, 0.001, 2, data.DespeckleTightness, 110);
    edgeDetection.SetCaption ("Edge Detection:");
    // The button order is the stored value: 0 none, 1 outline, 2 centerline. ToggleChanged writes
    // the index straight into the record, so reordering the buttons would change its meaning.
    edgeDetection.AddButton ("None", data.EdgeDetection == 0, true, 70);
    edgeDetection.AddButton ("Outline", data.EdgeDetection == 1, true, 70);
    edgeDetection.AddButton ("Centerline", data.EdgeDetection == 2, true, 90);
    edgeDetection.SetListener (this);
    addAndMakeVisible (edgeDetection);

    for (auto* b : { &previewButton, &sourceButton, &stopButton })
    {
        // Clicking one of these buttons leaves the keyboard focus where it was.
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    previewButton.setButtonText ("Preview");
    sourceButton.setButtonText ("Source");
    stopButton.setButtonText ("Stop");
    addAndMakeVisible (preview);

    const bool valid = source.IsValid();
    // The list names its element type because the widgets are of different classes and are handled
    // here through their common base.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &grayscale, &invert, &dither, &ditherColors, &backgroundUse,
                                                                         &quantize, &quantizeColors, &despeckle, &despeckleLevel,
                                                                         &despeckleTightness, &edgeDetection, &previewButton,
                                                                         &sourceButton, &stopButton })
        c->setEnabled (valid);
}

void Comp_DlgImportImage::ResizedContent (juce::Rectangle<int>& area)
{
    const int cx = area.getX(), cy = area.getY();
    title.setBounds (cx, cy, area.getWidth(), rowHeight);
    topSeparator.setBounds (cx, cy + rowHeight + 8, area.getWidth(), 8);
    const int top = cy + rowHeight + 16;
    const int left = cx + 100;
    int y = top;
    grayscale.setBounds (left, y, 90, rowHeight);
    invert.setBounds (cx + 200 + 50, y, 90, rowHeight);
    y += rowHeight + 8;
    dither.setBounds (left, y, 140, rowHeight);
    // The field's right edge is at 340, five pixels before the column separator.
    ditherColors.setBounds (cx + 340 - 90, y, 90, rowHeight);
    y += rowHeight + 8;
    backgroundUse.setBounds (left, y, 24, rowHeight);
    y += rowHeight + 8;
    quantize.setBounds (left, y, 24, rowHeight);
    quantizeColors.setBounds (left + 30, y, 90, rowHeight);
    y += rowHeight + 8;
    despeckle.setBounds (left, y, 24, rowHeight);
    despeckleLevel.setBounds (left + 30, y, 90, rowHeight);
    despeckleTightness.setBounds (left + 130, y, 110, rowHeight);
    y += rowHeight + 20;
    edgeDetection.setBounds (left, y, 240, rowHeight);

    columnSeparator.setBounds (cx + 345, top, 8, juce::jmax (0, area.getBottom() - 10 - top));
    const int columnHeight = area.getBottom() - top;
    // Without a picture the preview is a 175 pixel square.
    int w = 175, h = 175;
    const juce::Image& shown = preview.GetImage();
    if (shown.getWidth() >= 1 && shown.getHeight() >= 1)
    {
        // The picture is shrunk to the free width but not enlarged, and the height follows in
        // proportion. With 400 pixels free, a 1000 x 500 picture becomes 400 x 200.
        w = juce::jmin (area.getWidth() - 355, shown.getWidth(), 2520);
        h = w * shown.getHeight() / shown.getWidth();
        if (h > columnHeight - 40)
        {
            // A picture still too tall is fitted by height instead. With a limit of 460, a 400 x
            // 2000 picture becomes 92 x 460. The 40 pixels held back are 30 for the button row and
            // 10 below the picture.
            h = juce::jmax (1, columnHeight - 40);
            w = shown.getWidth() * h / shown.getHeight();
        }
    }
    // The three buttons follow the picture's width: the last one ends at w + 355, which is the
    // right edge of the preview.
    stopButton.setBounds (cx + w + 125, top, 70, 26);
    sourceButton.setBounds (cx + w + 205, top, 70, 26);
    previewButton.setBounds (cx + w + 285, top, 70, 26);
    preview.setBounds (cx + 355, top + 30, juce::jmax (1, w), juce::jmax (1, h));
}

void Comp_DlgImportImage::showPicture (const ImgMath::ImageCls& picture)
{
    // The image always has the source's size, at least 1 x 1, and starts out black. A picture that
    // is invalid or of another size is not copied, so black is what remains; the layout needs no
    // update after a run.
    juce::Image image (juce::Image::RGB, juce::jmax (1, source.GetWidth()), juce::jmax (1, source.GetHeight()), true);
    if (picture.IsValid() && picture.GetWidth() == image.getWidth() && picture.GetHeight() == image.getHeight())
        picture.ToImage (image);
    preview.SetImage (image);
    preview.repaint();
}

void Comp_DlgImportImage::StartPreview()
{
    // The button is disabled without a picture, but this method is public and can be called
    // directly.
    if (! source.IsValid())
        return;
    worker->Start (source, data);
}

void Comp_DlgImportImage::StopPreview()
{
    // The display is not touched here; it changes when the cancelled run reports to
    // previewFinished.
    worker->Cancel();
}

void Comp_DlgImportImage::ShowSource()
{
    if (source.IsValid())
        showPicture (source);
}

void Comp_DlgImportImage::previewFinished (std::shared_ptr<const ImgMath::ImageCls> picture, bool cancelled)
{
    // A later Start has cancelled this run: its own result follows.
    if (cancelled && worker->IsRunning())
        return;
    // An empty picture stands for a cancelled or failed run and makes showPicture clear the
    // preview.
    showPicture (picture != nullptr && ! cancelled ? *picture : ImgMath::ImageCls());
    if (! cancelled && picture != nullptr && picture->IsValid())
        ++previewsShown;
}

void Comp_DlgImportImage::OnOtherButton (juce::Button* button)
{
    if (button == &previewButton)
        StartPreview();
    else if (button == &sourceButton)
        ShowSource();
    else if (button == &stopButton)
        StopPreview();
}

void Comp_DlgImportImage::ValueChangedDouble (MyBaseComp* sender, double value)
{
    if (sender == &ditherColors)
        data.DitherColors = whole (value);
    else if (sender == &quantizeColors)
        data.QuantizeColors = whole (value);
    else if (sender == &despeckleLevel)
        data.DespeckleLevel = whole (value);
    else if (sender == &despeckleTightness)
        data.DespeckleTightness = value;
}

void Comp_DlgImportImage::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    // Turns the item id back into the method number; an id of 0 would give -1 and is clamped to 0.
    if (sender == &dither)
        data.Dither = juce::jlimit (0, 9, (int) value - 1);
}

void Comp_DlgImportImage::ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t)
{
    if (sender == &edgeDetection)
    {
        // A button being turned off is ignored, so the field ends with the newly chosen index in
        // whichever order the two changes arrive.
        if (state == 1)
            data.EdgeDetection = index;
        return;
    }
    if (index != 0)
        return;
    const bool on = state == 1;
    if (sender == &grayscale)
        data.Grayscale = on;
    else if (sender == &invert)
        data.Invert = on;
    else if (sender == &backgroundUse)
        data.BackgroundColorUse = on;
    else if (sender == &quantize)
        data.Quantize = on;
    else if (sender == &despeckle)
        data.Despeckle = on;
}
