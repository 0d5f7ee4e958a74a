/*
 * Builds, places and ends a dialog window around a content component it owns. The constructor sets
 * the size and position before it attaches the content, and the close button and Escape both end
 * in CloseWithResult. That method writes the window's centre to MySettings, where placeWindow of
 * the next remembering window reads it, so all such windows share one position. As closing deletes
 * the object, it must be created with new.
 */
#include "shell/gfx/MyDocumentWindow.h"

#include "settings/SettingsStruct.h"
#include "shell/Form_Comp.h"

namespace
{
constexpr int defaultWidth = 320;
constexpr int defaultHeight = 240;
constexpr int minWidth = 170;
constexpr int minHeight = 132;
constexpr int maxSize = 10000;

// A window that cannot be resized gets only the close button, even when all buttons are asked for.
int buttonsFor (bool resizable, bool allButtons)
{
    return resizable && allButtons ? juce::DocumentWindow::allButtons : juce::DocumentWindow::closeButton;
}

/** The union of the areas of all connected displays that have a size; empty
    when the desktop reports none. */
juce::Rectangle<int> desktopArea()
{
    juce::Rectangle<int> area;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.totalArea.getWidth() > 0 && display.totalArea.getHeight() > 0)
            area = area.isEmpty() ? display.totalArea : area.getUnion (display.totalArea);
    return area;
}
}

MyDocumentWindow::MyDocumentWindow (juce::Component* c, bool alwaysOnTop, bool resizable, bool withProductTitle,
                                    bool allButtons, int width, int height, bool remember)
    : OwnedModalBox<juce::DocumentWindow> (withProductTitle ? juce::String (productTitle) : juce::String(),
                            juce::Colour (MySettings.uiColorBack), buttonsFor (resizable, allButtons), true),
      content (c),
      rememberPosition (remember)
{
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (alwaysOnTop);
    setUsingNativeTitleBar (false);
    setResizable (resizable, resizable);
    setResizeLimits (minWidth, minHeight, maxSize, maxSize);
    setTitleBarHeight (MySettings.uiMenuDlgSize);
    setTitleBarTextCentred (false);
    setTitleBarButtonsRequired (buttonsFor (resizable, allButtons), false);

    // Width and height are chosen independently: width 0 and height 200 with a content of 300 x
    // 400 give 300 x 200.
    const int w = width != 0 ? width : (content != nullptr && content->getWidth() != 0 ? content->getWidth() : defaultWidth);
    const int h = height != 0 ? height : (content != nullptr && content->getHeight() != 0 ? content->getHeight() : defaultHeight);
    placeWindow (w, h);

    // The base class only refers to the content, since the unique_ptr member owns it. The false
    // keeps the window at the size just set instead of fitting it to the content.
    setContentNonOwned (content.get(), false);
}

MyDocumentWindow::~MyDocumentWindow()
{
    // Members are destroyed before the base class, so the base must let go of the content while it
    // still exists.
    clearContentComponent();
}

void MyDocumentWindow::placeWindow (int width, int height)
{
    const int x = MySettings.displayDlgX, y = MySettings.displayDlgY;
    // With a single 1920 x 1080 display at the origin, a stored centre of (2500, 500) lies outside
    // and the window is centred instead. A negative coordinate counts as no stored centre.
    const auto area = desktopArea();
    // A centre remembered on a display that is gone would put the window out of reach.
    if (rememberPosition && x >= 0 && y >= 0 && area.contains (x, y))
    {
        // The size must come first, because the top left corner is worked out from it: 400 x 300
        // around (1000, 500) starts at (800, 350).
        setSize (width, height);
        setCentrePosition (x, y);
        return;
    }
    centreWithSize (width, height);
}

void MyDocumentWindow::CloseWithResult (int result)
{
    if (rememberPosition)
    {
        const auto b = getScreenBounds();
        MySettings.displayDlgX = b.getX() + b.getWidth() / 2;
        MySettings.displayDlgY = b.getY() + b.getHeight() / 2;
    }
    // The result is handed over while the window still exists; deleting a modal window first would
    // lose it. Nothing may touch a member after the delete.
    exitModalState (result);
    delete this;
}

void MyDocumentWindow::closeButtonPressed()
{
    // The inner form is told before the window closes, because closing deletes it along with the
    // content. Content of another type is closed without notice.
    if (auto* form = dynamic_cast<Form_Comp*> (content.get()))
        if (auto* inner = form->GetContent())
            inner->OnWindowCloseButton();
    CloseWithResult (0);
}

bool MyDocumentWindow::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return juce::DocumentWindow::keyPressed (key);
    // The window is gone after this call; the return below reads no member.
    CloseWithResult (1);
    return true;
}

void MyDocumentWindow::activeWindowStatusChanged()
{
    // The base class disables the buttons of an inactive window here, so enabling them has to come
    // after it.
    juce::DocumentWindow::activeWindowStatusChanged();
    KeepTitleBarButtonsEnabled (*this);
}

void MyDocumentWindow::KeepTitleBarButtonsEnabled (juce::DocumentWindow& window)
{
    // A getter returns null for a button the window was built without.
    for (auto* button : { window.getCloseButton(), window.getMinimiseButton(), window.getMaximiseButton() })
        if (button != nullptr)
            button->setEnabled (true);
}
