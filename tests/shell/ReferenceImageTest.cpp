// The look and feel's drawing, widget family by widget family, compared with
// committed reference images (tests/data/shell). After a deliberate change of
// the look, tools/update-reference-images.sh writes them again.
#include "WidgetSheets.h"

#include "shell/Splash.h"
#include "shell/gfx/AppIconData.h"
#include "shell/gfx/IconDrawables.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/gfx/MyPanelsButton.h"
#include "shell/look/MainTitleBarHost.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"

namespace
{
using CorvantixTest::MatchesReference;
using CorvantixTest::RenderComponent;

class ReferenceImages : public CorvantixTest::LookFixture {};

/** A main window as the look sees one: a document window that reports a menu
    bar ending at x 150 and a loaded program's file name. It is painted
    without being put on the desktop. */
class FakeMainWindow : public juce::DocumentWindow, public MainTitleBarHost
{
public:
    explicit FakeMainWindow (juce::String file)
        : juce::DocumentWindow ("Corvantix", juce::Colour (MySettings.uiColorBack), juce::DocumentWindow::allButtons, false),
          fileName (std::move (file))
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (MySettings.uiMenuSize);
        setIcon (Corvantix::CreateImageFromPathData (MySettings.uiMenuSize * 3 / 4, Corvantix::AppIconPathData(),
                                                     Corvantix::AppIconPathDataSize(),
                                                     juce::Colour (MySettings.uiMenuColorTitleText)));
    }
    int GetMenuBarRight() const override { return 150; }
    juce::String GetLoadedFileName() const override { return fileName; }

private:
    juce::String fileName;
};

/** Stacks images vertically on the window colour. */
juce::Image stack (std::initializer_list<juce::Image> images)
{
    int w = 0, h = 0;
    for (const auto& i : images)
    {
        w = juce::jmax (w, i.getWidth());
        h += i.getHeight() + 4;
    }
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Graphics g (out);
    g.fillAll (juce::Colour (MySettings.uiColorBack));
    int y = 0;
    for (const auto& i : images)
    {
        g.drawImageAt (i, 0, y);
        y += i.getHeight() + 4;
    }
    return out;
}
}

TEST_F (ReferenceImages, ButtonsInEachState)
{
    auto sheet = ShellTest::MakeButtonSheet();
    EXPECT_TRUE (MatchesReference (RenderComponent (*sheet), "shell/buttons.png"));
}

TEST_F (ReferenceImages, SlidersScrollBarsAndProgressBars)
{
    auto sheet = ShellTest::MakeSliderSheet();
    EXPECT_TRUE (MatchesReference (RenderComponent (*sheet), "shell/sliders.png"));
}

TEST_F (ReferenceImages, MenusTextEditorsAndTableHeader)
{
    auto sheet = ShellTest::MakeMenuSheet();
    EXPECT_TRUE (MatchesReference (RenderComponent (*sheet), "shell/menus.png"));
}

TEST_F (ReferenceImages, TabsJoinTheirPageFrames)
{
    auto sheet = ShellTest::MakeTabSheet();
    EXPECT_TRUE (MatchesReference (RenderComponent (*sheet), "shell/tabs.png"));

    // Square corners: the front tab becomes an open rectangle and the strip straight.
    MySettings.uiOutlineRadius = 0;
    MySettings.uiOutlineRadiusSmall = 0;
    auto square = ShellTest::MakeTabSheet();
    EXPECT_TRUE (MatchesReference (RenderComponent (*square), "shell/tabs-square.png"));
}

TEST_F (ReferenceImages, TitleBarsAndDialogButtons)
{
    // A dialog window with all its buttons, one of them under the mouse.
    auto* dialog = new MyDocumentWindow (nullptr, false, true, true, true, 320, 70, false);
    juce::Component::SafePointer<juce::Component> dialogGuard (dialog);
    if (auto* close = dialog->getCloseButton())
        close->setState (juce::Button::buttonOver);
    const auto dialogImage = RenderComponent (*dialog);
    delete dialogGuard.getComponent();

    // The main window's title bar: a title panel, the title against the buttons, the file name and the icon.
    MySettings.uiMenuColorTitleBack = 0xff2a3540;
    FakeMainWindow main ("/home/cnc/programs/bracket.nc");
    main.setSize (520, 60);
    const auto mainImage = RenderComponent (main);

    // Settings marked as not to be saved, and a file name too long for its space.
    MySettings.readOnly = 1;
    FakeMainWindow narrow ("/home/cnc/programs/a-rather-long-program-name-for-the-space.nc");
    narrow.setSize (380, 60);
    const auto narrowImage = RenderComponent (narrow);
    MySettings.readOnly = 0;

    // Panel buttons: the left panel shown (icon 1), the right one hidden (icon 0), one pressed.
    ShellTest::Sheet panels (120, 32);
    juce::Path hidden, shown;
    hidden.addRectangle (12, 12, 72, 72);
    shown.addRectangle (12, 12, 72, 72);
    shown.addRectangle (12, 12, 24, 72);
    for (const int command : { MyPanelsButton::panelLeftCommand, MyPanelsButton::panelRightCommand })
    {
        auto* b = panels.Add (new MyPanelsButton (command), { command == MyPanelsButton::panelLeftCommand ? 4 : 40, 4, 24, 24 });
        b->AddIcon (hidden);
        b->AddIcon (shown);
        if (command == MyPanelsButton::panelRightCommand)
            b->setState (juce::Button::buttonDown);
    }
    MySettings.displayPanelLeft = 1;
    MySettings.displayPanelRight = 0;

    EXPECT_TRUE (MatchesReference (stack ({ dialogImage, mainImage, narrowImage, RenderComponent (panels) }),
                                   "shell/titlebars.png"));
}

TEST_F (ReferenceImages, SplashWithoutController)
{
    juce::Component::SafePointer<juce::Component> splash (new Splash());
    ASSERT_NE (splash.getComponent(), nullptr);
    const auto image = RenderComponent (*splash);
    delete splash.getComponent();
    EXPECT_TRUE (MatchesReference (image, "shell/splash.png"));
}
