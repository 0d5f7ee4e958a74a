// Dialog windows, their content frame and the title-bar panel buttons: sizes,
// remembered positions, results, ownership and the close path. Windows go on
// the desktop, so these run under xvfb-run.
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/gfx/MyPanelsButton.h"
#include "support/gui/LookFixture.h"

namespace
{
class WindowsAndForms : public CorvantixTest::LookFixture {};

/** A dialog content that records what the frame and window ask of it. */
class RecordingContent : public FormContent
{
public:
    // Both pointers may be null. What they point to must outlive the content, because the
    // destructor writes through them.
    RecordingContent (int w, int h, bool* deleted = nullptr, int* closeCallsWhenDeleted = nullptr)
        : deletedFlag (deleted), closeCallsOut (closeCallsWhenDeleted)
    {
        setSize (w, h);
    }
    ~RecordingContent() override
    {
        if (deletedFlag != nullptr)
            *deletedFlag = true;
        // The count dies with the object, so it is copied out here for a test whose window has
        // already deleted the content.
        if (closeCallsOut != nullptr)
            *closeCallsOut = closeButtonCalls;
    }
    juce::String GetTitle() const override { return "Shift"; }
    void UpdateAppearance() override { ++appearanceUpdates; }
    void InitWindow() override { ++windowInits; }
    void OnWindowCloseButton() override { ++closeButtonCalls; }

    int appearanceUpdates = 0, windowInits = 0, closeButtonCalls = 0;

private:
    bool* deletedFlag;
    int* closeCallsOut;
};

// Dispatches queued messages for about ms milliseconds. The modal callbacks below arrive that way,
// after the closing call has returned.
void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
}

TEST_F (WindowsAndForms, FrameGivesItsContentTheWindowMargins)
{
    // Set before the form is built, since the bounds are checked without a resize in between. 4 +
    // 1.5 = 5.5 is cut to 5, so the width is 300 - 5 - 5 = 290 and the height 200 - 5 - 5 = 190.
    MySettings.uiGap = 4;
    MySettings.uiOutlineThick = 1.5f;
    RecordingContent content (300, 200);
    // The content is on the stack, so the form must not own it. Being declared later, the form is
    // also destroyed first.
    Form_Comp form (&content, false);
    EXPECT_EQ (form.getWidth(), 300);
    EXPECT_EQ (form.getHeight(), 200);
    EXPECT_EQ (content.appearanceUpdates, 1);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (5, 5, 290, 190)) << "top 5, then int(4 + 1.5) on the other sides";
    EXPECT_EQ (form.GetTitle(), "Shift");

    form.InitWindow();
    EXPECT_EQ (content.windowInits, 1);

    // 8 - 5 - 5 and 3 - 5 - 5 would be -2 and -7, and both are held at 0. The left margin of 5
    // still fits into 8, but the top one is cut to the height of 3.
    form.setSize (8, 3);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (5, 3, 0, 0)) << "margins never make a size negative";
}

TEST_F (WindowsAndForms, FrameWithoutContentIsEmpty)
{
    Form_Comp form (nullptr, true);
    EXPECT_EQ (form.getWidth(), 0);
    EXPECT_EQ (form.getHeight(), 0);
    EXPECT_TRUE (form.GetTitle().isEmpty());
    // Neither the resize nor InitWindow has a content to pass on to, so both must cope with the
    // null pointer.
    form.setSize (100, 100);
    form.InitWindow();
    EXPECT_EQ (form.getNumChildComponents(), 0);
}

TEST_F (WindowsAndForms, FrameDeletesItsContentOnlyWhenItOwnsIt)
{
    bool deleted = false;
    {
        Form_Comp form (new RecordingContent (10, 10, &deleted), true);
    }
    EXPECT_TRUE (deleted);

    deleted = false;
    auto content = std::make_unique<RecordingContent> (10, 10, &deleted);
    {
        Form_Comp form (content.get(), false);
    }
    EXPECT_FALSE (deleted);
    // The content lives longer than the frame here, so it must not keep a parent that is gone.
    EXPECT_EQ (content->getParentComponent(), nullptr);
}

TEST_F (WindowsAndForms, WindowTakesItsButtonsTitleAndSize)
{
    // The minimise button needs both flags: a window that is not resizable lacks it, and so does
    // one without all buttons. The close button is there in each case.
    const struct { bool resizable, allButtons, hasMinimise; } cases[] = {
        { true, true, true }, { false, true, false }, { true, false, false },
    };
    for (const auto& c : cases)
    {
        // The fourth argument decides the title: true gives the program's name, and false, as in
        // the windows below, leaves it empty.
        auto* w = new MyDocumentWindow (nullptr, false, c.resizable, true, c.allButtons, 400, 300, false);
        EXPECT_NE (w->getCloseButton(), nullptr);
        EXPECT_EQ (w->getMinimiseButton() != nullptr, c.hasMinimise) << c.resizable << c.allButtons;
        EXPECT_EQ (w->getName(), "Corvantix Vexo");
        EXPECT_EQ (w->getTitleBarHeight(), MySettings.uiMenuDlgSize);
        EXPECT_FALSE (w->isUsingNativeTitleBar());
        EXPECT_FALSE (w->isVisible()) << "the caller shows it";
        delete w;
    }

    // A width and height of 0 take the size from the content, here 250 x 180.
    auto* sized = new MyDocumentWindow (new RecordingContent (250, 180), false, true, false, true, 0, 0, false);
    EXPECT_EQ (sized->getWidth(), 250);
    EXPECT_EQ (sized->getHeight(), 180);
    EXPECT_TRUE (sized->getName().isEmpty());
    delete sized;

    // With no size from the arguments or the content, the window falls back to 320 x 240.
    auto* fallback = new MyDocumentWindow (new RecordingContent (0, 0), false, true, false, true, 0, 0, false);
    EXPECT_EQ (fallback->getWidth(), 320);
    EXPECT_EQ (fallback->getHeight(), 240);
    delete fallback;
}

TEST_F (WindowsAndForms, WindowRestoresARememberedCentreOnlyOnADisplay)
{
    auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr) << "needs a display (xvfb-run)";
    const auto area = primary->totalArea;
    // Kept off the middle of the display, so that a restored window cannot be mistaken for a
    // centred one.
    const auto onScreen = area.getCentre() + juce::Point<int> (-100, -50);

    // A position is restored only when remembering is on and the point lies on a display. The last
    // case has a good x but a y of -1: one bad coordinate rejects the pair.
    const struct { int x, y; bool remember, restored; } cases[] = {
        { onScreen.x, onScreen.y, true, true },
        { onScreen.x, onScreen.y, false, false },
        { -1, -1, true, false },
        { area.getRight() + 500, onScreen.y, true, false },
        { onScreen.x, -1, true, false },
    };
    for (const auto& c : cases)
    {
        MySettings.displayDlgX = c.x;
        MySettings.displayDlgY = c.y;
        auto* w = new MyDocumentWindow (nullptr, false, true, true, true, 300, 200, c.remember);
        // Never shown and not on the desktop; it lets the framework work out the bounds a centred
        // 300 x 200 window should have.
        juce::DocumentWindow reference ("r", juce::Colours::black, 0, false);
        reference.centreWithSize (300, 200);
        if (c.restored)
            EXPECT_EQ (w->getBounds().getCentre(), juce::Point<int> (c.x, c.y));
        else
            EXPECT_EQ (w->getBounds(), reference.getBounds()) << c.x << "," << c.y << " centred";
        delete w;
    }
}

TEST_F (WindowsAndForms, CloseWithResultStoresTheCentreAndDeletesTheWindow)
{
    bool deleted = false;
    MySettings.displayDlgX = -1;
    MySettings.displayDlgY = -1;
    // CloseWithResult deletes the window, and a SafePointer then turns null, where a raw pointer
    // would dangle.
    juce::Component::SafePointer<MyDocumentWindow> w (
        new MyDocumentWindow (new RecordingContent (200, 100, &deleted), false, true, true, true, 301, 201, true));
    w->setTopLeftPosition (100, 120);
    // Read before the close, because the window cannot be asked afterwards.
    const auto screen = w->getScreenBounds();

    int result = -5;
    // The last false tells the framework not to delete the window when the modal state ends, so
    // the deletion seen below is the work of CloseWithResult.
    w->enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    w->CloseWithResult (2);
    EXPECT_EQ (w.getComponent(), nullptr);
    EXPECT_TRUE (deleted) << "the content goes with the window";
    // The halves are whole-number divisions: a window at 100, 120 with a size of 301 x 201 stores
    // 100 + 150 = 250 and 120 + 100 = 220.
    EXPECT_EQ (MySettings.displayDlgX, screen.getX() + screen.getWidth() / 2);
    EXPECT_EQ (MySettings.displayDlgY, screen.getY() + screen.getHeight() / 2);
    runMessageLoop (50);
    EXPECT_EQ (result, 2);
}

TEST_F (WindowsAndForms, CloseButtonRunsTheContentsHookAndEndsWithZero)
{
    // -1 means the content was never deleted, and 0 that it went without hearing the close button.
    int closeCalls = -1;
    auto* content = new RecordingContent (200, 100, nullptr, &closeCalls);
    juce::Component::SafePointer<MyDocumentWindow> w (
        new MyDocumentWindow (new Form_Comp (content, true), false, true, true, true, 0, 0, false));

    int result = -5;
    w->enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    // Stands in for a click. The call has to pass through the frame to reach the content's hook,
    // and the window then closes with result 0.
    w->closeButtonPressed();
    EXPECT_EQ (w.getComponent(), nullptr);
    EXPECT_EQ (closeCalls, 1) << "the content heard the close button before it went";
    runMessageLoop (50);
    EXPECT_EQ (result, 0);
}

TEST_F (WindowsAndForms, PanelButtonShowsTheIconOfItsPanelsState)
{
    MySettings.uiMenuDlgSize = 20;
    EXPECT_FLOAT_EQ (MyPanelsButton::IconScale(), 0.25f);

    // The two icons differ in size, so the width of the current icon tells which one was picked.
    juce::Path hidden, shown;
    hidden.addRectangle (0, 0, 10, 10);
    shown.addRectangle (0, 0, 20, 20);
    // The loop writes each panel's flag through its pointer. Flags stay 1 after their case, so a
    // later button that read an earlier panel's flag would show the wide icon too soon.
    const struct { int command; int32_t* flag; } cases[] = {
        { MyPanelsButton::panelLeftCommand, &MySettings.displayPanelLeft },
        { MyPanelsButton::panelUtilitiesCommand, &MySettings.displayPanelMid },
        { MyPanelsButton::panelRightCommand, &MySettings.displayPanelRight },
    };
    for (const auto& c : cases)
    {
        MyPanelsButton button (c.command);
        // The order counts: the first icon is for a hidden panel (0), the second for a shown one
        // (1).
        button.AddIcon (hidden);
        button.AddIcon (shown);
        *c.flag = 0;
        ASSERT_NE (button.GetCurrentIcon(), nullptr);
        EXPECT_EQ (button.GetCurrentIcon()->getBounds().getWidth(), 10) << c.command;
        *c.flag = 1;
        EXPECT_EQ (button.GetCurrentIcon()->getBounds().getWidth(), 20) << c.command;
    }

    MyPanelsButton other (292);
    other.AddIcon (hidden);
    EXPECT_EQ (other.GetCurrentIcon(), nullptr) << "no panel, no icon";
    MyPanelsButton oneIcon (MyPanelsButton::panelLeftCommand);
    oneIcon.AddIcon (hidden);
    // State 1 asks for the second icon, which was never added, so the answer is null rather than a
    // read past the end.
    MySettings.displayPanelLeft = 1;
    EXPECT_EQ (oneIcon.GetCurrentIcon(), nullptr) << "the missing icon is not drawn";
}
