/*
 * Shows a colour in a read-only text box and lets the user change it in a bubble opened by a star
 * button. ShowSelector hands the selector to a modal callback and keeps only plain pointers to it
 * and the bubble. Changes return as change messages through report, which updates the box and then
 * tells the listener. When the bubble is deleted, a last report is made and the pointers are
 * cleared. While it is open, a global mouse listener can feed colours picked from images into the
 * selector.
 */
#include "widgets/MyColorPicker.h"

#include "widgets/MyCollorPickerCallOutBoxCallback.h"
#include "widgets/MyImage.h"

namespace
{
constexpr int boxWidth = 150, buttonX = 160, buttonWidth = 30;
constexpr int buttonArea = 35, buttonGap = 5;
constexpr float starInner = 20.0f, starOuter = 50.0f, starAngle = 0.2f, starOutline = 5.0f;

std::unique_ptr<juce::Drawable> star (juce::Colour fill)
{
    juce::Path p;
    p.addStar ({}, 5, starInner, starOuter, starAngle);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    d->setFill (fill);
    d->setStrokeFill (juce::Colours::black);
    d->setStrokeType (juce::PathStrokeType (starOutline));
    return d;
}
}

MyColorPicker::MyColorPicker (int side) : callOutSide (side)
{
    colourBox.setReadOnly (true);
    colourBox.setPopupMenuEnabled (false);
    colourBox.setMultiLine (false);
    colourBox.setScrollbarsShown (false);
    colourBox.setCaretVisible (false);
    colourBox.setWantsKeyboardFocus (false);
    colourBox.setMouseClickGrabsKeyboardFocus (false);
    colourBox.setBounds (0, 0, boxWidth, MyBaseComp::defaultHeight);
    addAndMakeVisible (colourBox);

    const auto normal = star (juce::Colours::lightgrey);
    const auto over = star (juce::Colours::darkgrey);
    // The button keeps its own copies of the drawables, so both stars may go at the end of the
    // constructor.
    starButton.setImages (normal.get(), over.get());
    starButton.setWantsKeyboardFocus (false);
    starButton.setBounds (buttonX, 0, buttonWidth, MyBaseComp::defaultHeight);
    starButton.addListener (this);
    addAndMakeVisible (starButton);
    AttachCaptionTo (*this);
}

// The bubble can outlive the picker, as the modal manager owns it through the callback, so the
// picker must withdraw from both objects here.
MyColorPicker::~MyColorPicker()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    if (openBox != nullptr)
        openBox->removeComponentListener (this);
    if (openSelector != nullptr)
        openSelector->removeChangeListener (this);
    starButton.removeListener (this);
}

void MyColorPicker::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyColorPicker::SetColour (uint32_t argb)
{
    SetColour (juce::Colour (argb));
}

void MyColorPicker::SetColour (juce::Colour c)
{
    // The editor's background colour is the only store of the value; GetColour reads it back from
    // here.
    colourBox.setColour (juce::TextEditor::backgroundColourId, c);
    colourBox.repaint();
}

juce::Colour MyColorPicker::GetColour() const
{
    return colourBox.findColour (juce::TextEditor::backgroundColourId);
}

void MyColorPicker::resized()
{
    // At a width of 190 the box gets 155 and the star 30, after a gap of 5; the jmin calls keep a
    // narrow widget from giving negative sizes.
    auto r = getLocalBounds();
    auto button = r.removeFromRight (juce::jmin (buttonArea, r.getWidth()));
    colourBox.setBounds (r);
    starButton.setBounds (button.withTrimmedLeft (juce::jmin (buttonGap, button.getWidth())));
}

void MyColorPicker::buttonClicked (juce::Button*)
{
    ShowSelector (starButton.getScreenBounds(), callOutSide);
}

void MyColorPicker::ShowSelector (juce::Rectangle<int> area, int side)
{
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool hsluv = (mods.isShiftDown() || mods.isCtrlDown()) && hsluvAllowed;
    auto selector = std::make_unique<MyColorSelector> (hsluv, alphaShown);
    // Listening first: the change message of the starting colour arrives
    // once the loop runs, so the listener hears the colour at opening.
    selector->addChangeListener (this);
    // A new selector holds opaque white, so a picker that shows opaque white sends no opening
    // message.
    if (GetColour() != selector->GetCurrentColour())
        selector->SetCurrentColour (GetColour(), juce::sendNotification);
    selector->setSize (selectorWidth, selectorHeight);
    auto* selectorPtr = selector.get();

    auto* callback = new MyCollorPickerCallOutBoxCallback (std::move (selector), area);
    auto& box = callback->GetBox();
    box.setVisible (true);
    // From here the modal manager owns the callback. The last argument is false because the box is
    // a member of the callback and must not be deleted on its own.
    box.enterModalState (true, callback, false);

    openSelector = selectorPtr;
    openBox = &box;
    box.addComponentListener (this);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    selectorPtr->grabKeyboardFocus();

    if (side < sideRight || side > sideBelow)
        return;
    const auto centre = area.getCentre();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (centre);
    if (display == nullptr)
        return;
    auto d = display->userArea;
    juce::Rectangle<int> room;
    // Cuts the screen area at the centre of the target, leaving room on the wanted side only: with
    // a user area from 0 to 1920 and a centre at 500, sideRight leaves 500 to 1920. The limits
    // keep the cut inside the display.
    switch (side)
    {
        case sideRight: room = d.withLeft (juce::jmin (centre.x, d.getRight())); break;
        case sideLeft:  room = d.withRight (juce::jmax (centre.x, d.getX())); break;
        case sideAbove: room = d.withBottom (juce::jmax (centre.y, d.getY())); break;
        default:        room = d.withTop (juce::jmin (centre.y, d.getBottom())); break;
    }
    box.updatePosition (area, room);
}

void MyColorPicker::report (juce::Colour c)
{
    // The box changes first, so a listener that calls GetColour sees the new value. Opaque white
    // is passed as -1.
    SetColour (c);
    if (auto* l = GetListener())
        l->ValueChangedInt (this, (int32_t) c.getARGB());
}

void MyColorPicker::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<MyColorSelector*> (source))
        report (selector->GetCurrentColour());
}

void MyColorPicker::componentBeingDeleted (juce::Component&)
{
    // The callback destroys the box before the selector, so the selector can still be read. Its
    // change messages are asynchronous, and this report delivers a last change whose message has
    // not yet run.
    if (openSelector != nullptr)
    {
        openSelector->removeChangeListener (this);
        report (openSelector->GetCurrentColour());
    }
    closeRecords();
}

void MyColorPicker::closeRecords()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    if (openBox != nullptr)
        openBox->removeComponentListener (this);
    // Cleared so that the destructor and pickAt do not touch deleted objects.
    openBox = nullptr;
    openSelector = nullptr;
}

void MyColorPicker::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown() || e.mods.isRightButtonDown())
        pickAt (e);
}

void MyColorPicker::mouseMove (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
        pickAt (e);
}

void MyColorPicker::pickAt (const juce::MouseEvent& e)
{
    if (! pickFromImage || openSelector == nullptr || openBox == nullptr)
        return;
    const auto screen = e.getScreenPosition();
    auto* under = juce::Desktop::getInstance().findComponentAt (screen);
    auto* image = dynamic_cast<MyImage*> (under);
    if (image == nullptr)
        return;
    // Renders the component at its own size, so that local coordinates are pixel coordinates and
    // the colour is the one painted. An image needs at least one pixel each way.
    juce::Image rendered (juce::Image::ARGB, juce::jmax (1, image->getWidth()), juce::jmax (1, image->getHeight()), true);
    {
        juce::Graphics g (rendered);
        image->paintEntireComponent (g, true);
    }
    const auto local = image->getLocalPoint (nullptr, screen);
    if (! rendered.getBounds().contains (local))
        return;
    const auto picked = rendered.getPixelAt (local.x, local.y);
    if (picked != openSelector->GetCurrentColour())
        openSelector->SetCurrentColour (picked, juce::sendNotification);
}
