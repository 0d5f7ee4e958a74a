#include "app/MainWindow.h"

#include "app/LockOverlay.h"

#include "app/MainForm.h"

#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"
#include "shell/gfx/AppIconData.h"
#include "shell/gfx/IconDrawables.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/keys/HeldKeys.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr int minWidth = 640, minHeight = 480, maxWidth = 2560, maxHeight = 1440;
constexpr int commandExit = 261;
constexpr int commandPanelLeft = 291, commandPanelUtilities = 293, commandPanelRight = 294;

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    return p;
}

juce::String descriptionSetting()
{
    return juce::String (Corvantix::WideToUtf8 (MySettings.description).c_str());
}
} // namespace

MainWindow::MainWindow (CommandsCls& table, CommandStateSource& machineFacts, bool hidden)
    : juce::DocumentWindow ("Corvantix", juce::Colour (MySettings.uiColorBack), juce::DocumentWindow::allButtons, false),
      commands (table),
      keyboardJog (table, MyGlobals.jogDevice),
      facts (machineFacts)
{
    menuBar = std::make_unique<juce::MenuBarComponent> (this);
    // The title is the window's name, so the window is known as "MainWindow" by its id.
    setComponentID ("MainWindow");
    // Opaque before it goes on the desktop: a change of opacity later makes
    // the framework destroy the native window and create another, under a
    // new id and without the focus, after the window was shown.
    setOpaque (true);
    addToDesktop();
    setIconFromSettings();
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    addKeyListener (this);
    addPanelButtons();

    lookAndFeel.setUsingNativeAlertWindows (false);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    Component::addAndMakeVisible (*menuBar);

    menuBarWidth = reservedMenuBarWidth();

    setUsingNativeTitleBar (false);
    if (descriptionSetting().isNotEmpty())
        setName (descriptionSetting());
    setTitleBarHeight (MySettings.uiMenuSize);
    setTitleBarTextCentred (false);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    restoreBounds();
    initialised = true;
    layoutTitleBar();
    setVisible (! hidden);
}

MainWindow::~MainWindow()
{
    // The look change below lays the window out again; the title bar is gone by then.
    initialised = false;
    clearContentComponent();
    removeKeyListener (this);
    menuBar.reset();
    panelLeft.reset();
    panelMid.reset();
    panelRight.reset();
    setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

int MainWindow::reservedMenuBarWidth()
{
    const float fontHeight = (float) MySettings.uiMenuSize * 0.75f;
    const auto font = Corvantix::CreateUIFont (fontHeight);
    int width = 0;
    for (int i = 0; i < MenuLayout::menuCount; ++i)
        width += MySettings.uiMenuSize + font.getStringWidth (MyGlobals.Translate (MenuLayout::MenuName (i)));
    return width;
}

void MainWindow::setIconFromSettings()
{
    const int size = juce::jmax (1, (int) (MySettings.uiMenuSize * 0.75));
    const auto icon = Corvantix::CreateImageFromPathData (size, Corvantix::AppIconPathData(), Corvantix::AppIconPathDataSize(),
                                                          juce::Colour (MySettings.uiMenuColorTitleText));
    setIcon (icon);
    // The title bar is the program's own: the window manager's task bar and
    // window switcher take the icon from the native window.
    if (auto* peer = getPeer())
        peer->setIcon (icon);
}

void MainWindow::addPanelButtons()
{
    auto make = [this] (int command, juce::Path hiddenIcon, juce::Path shownIcon, const char* name) {
        auto button = std::make_unique<MyPanelsButton> (command);
        button->setName (name);
        button->AddIcon (hiddenIcon);
        button->AddIcon (shownIcon);
        button->addListener (this);
        Component::addAndMakeVisible (*button);
        return button;
    };
    using P = juce::Point<float>;
    panelLeft = make (commandPanelLeft, polyline ({ P (87, 70), P (87, 15) }),
                      polyline ({ P (50, 15), P (50, 70), P (87, 70), P (87, 15), P (50, 15) }), "PanelLeft");
    juce::Path midShown = polyline ({ P (18, 15), P (18, 43), P (87, 43), P (87, 15), P (18, 15) });
    midShown.addPath (polyline ({ P (18, 70), P (87, 70), P (87, 42), P (18, 42), P (18, 70) }));
    panelMid = make (commandPanelUtilities, polyline ({ P (18, 15), P (18, 70), P (87, 70), P (87, 15), P (18, 15) }),
                     midShown, "PanelMid");
    panelRight = make (commandPanelRight, polyline ({ P (18, 15), P (18, 70) }),
                       polyline ({ P (18, 15), P (18, 70), P (50, 70), P (50, 15), P (18, 15) }), "Panelright");
}

void MainWindow::UpdateSettings()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Component::SafePointer<MainWindow> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->UpdateSettings(); });
        return;
    }
    setIconFromSettings();
    menuItemsChanged();
    // The menu names grow with the title size (and change with the language):
    // a bar left at its old width would cut off the menus at its right end.
    menuBarWidth = reservedMenuBarWidth();
    setTitleBarHeight (MySettings.uiMenuSize);
    if (initialised)
        layoutTitleBar();
    setName (descriptionSetting().isNotEmpty() ? descriptionSetting() : juce::String ("Corvantix"));
    if (auto* form = dynamic_cast<MainForm*> (getContentComponent()))
        form->UpdateSettings();
    setOpaque (true);
    repaint();
}

void MainWindow::SaveBounds()
{
    if (! isShowing())
        return;
    if (isFullScreen())
    {
        MySettings.displayState = 1;
        return;
    }
    const auto b = getBounds();
    MySettings.displayX = b.getX();
    MySettings.displayY = b.getY();
    MySettings.displayW = b.getWidth();
    MySettings.displayH = b.getHeight();
    MySettings.displayState = 0;
}

void MainWindow::restoreBounds()
{
    const auto& s = MySettings;
    const juce::Rectangle<int> saved (s.displayX, s.displayY, s.displayW, s.displayH);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (s.displayW != 0 && s.displayH != 0)
    {
        const auto* display = displays.getDisplayForPoint (saved.getCentre());
        if (display != nullptr && saved.intersects (display->userArea) && saved.getWidth() > 0
            && saved.getHeight() > 0)
        {
            setBounds (saved);
            if (s.displayState == 1)
                setFullScreen (true);
            return;
        }
    }
    // A saved rectangle on a monitor that is gone, or none: 60 % of the monitor, centred.
    const auto* display = displays.getDisplayForRect (getBounds());
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1280, 1024);
    const int w = (int) std::ceil (area.getWidth() * 0.6), h = (int) std::ceil (area.getHeight() * 0.6);
    setBounds (area.withSizeKeepingCentre (juce::jlimit (minWidth, maxWidth, w), juce::jlimit (minHeight, maxHeight, h)));
    if (s.displayState == 1)
        setFullScreen (true);
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (initialised && MyGlobals.initialised.load())
        layoutTitleBar();
}

void MainWindow::layoutTitleBar()
{
    const int titleHeight = getTitleBarHeight();
    menuBar->setBounds (40, (titleHeight - MySettings.uiMenuSize + 2) / 2 + 1, menuBarWidth, MySettings.uiMenuSize - 2);
    const auto bar = getTitleBarArea();
    const int c = MySettings.uiMenuDlgSize + 4;
    const int right = bar.getX() + bar.getWidth() - 5 * c;
    const int top = juce::jmax (bar.getY(), 4) + (bar.getHeight() - c) / 2;
    panelRight->setBounds (right, top, c, c);
    panelMid->setBounds (right - c, top, c, c);
    panelLeft->setBounds (right - 2 * c, top, c, c);
}

void MainWindow::closeButtonPressed() { RunMenuCommand (commandExit); }
void MainWindow::minimiseButtonPressed() { setMinimised (true); }
void MainWindow::maximiseButtonPressed() { setFullScreen (! isFullScreen()); }

void MainWindow::buttonClicked (juce::Button* button)
{
    if (auto* panels = dynamic_cast<MyPanelsButton*> (button))
        RunMenuCommand (panels->GetCommand());
}

juce::String MainWindow::GetLoadedFileName() const
{
    // The load's worker writes the name; it is read only once the load is over.
    if (! MyGlobals.HasProgramLines())
        return {};
    return juce::String (MyGlobals.program.fileName.c_str());
}

bool MainWindow::RunMenuCommand (int commandId)
{
    return commands.RunCommand (static_cast<CommandID> (commandId), nullptr);
}

bool MainWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = (std::uint32_t) key.getModifiers().withoutMouseButtons().getRawFlags();
    const auto shortcut = ((std::int64_t) modifiers << 32) | (std::uint32_t) key.getKeyCode();
    const auto id = commands.FindCommandByKey (shortcut);
    if (id <= 0)
    {
        const auto c = key.getTextCharacter();
        if (c >= 32 && c <= 127 && mdiHandOff)
            mdiHandOff (juce::String::charToString (c));
        return true;
    }
    // The jog commands are the keyboard jog's; no other key runs while a jog
    // runs, except Emergency Stop, Stop and Pause, which act always.
    const bool jogCommand = id >= KeyboardJog::firstJog && id <= KeyboardJog::lastJog;
    if (jogCommand)
        return true;
    // A held key's repeat never runs a run control or a switch again: the
    // emergency stop would toggle at the repeat rate.
    if (const auto* record = commands.GetCommand (id);
        record != nullptr && CommandStateRules::ActsOncePerPress (record->row) && HeldKeys::IsRepeat (key))
        return true;
    if (LockOverlay::IsSafetyCommand (id) || ! MyGlobals.jogDevice.IsJogActive())
        RunMenuCommand (id);
    return true;
}

bool MainWindow::keyStateChanged (bool, juce::Component*)
{
    HeldKeys::ForgetReleased();
    keyboardJog.Update (juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags());
    return true;
}

void MainWindow::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::DocumentWindow::modifierKeysChanged (modifiers);
    keyboardJog.Update (modifiers.getRawFlags());
}

void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    // The framework disables the title-bar buttons of a window that is not
    // the active one, so a first click on the close button of a window that
    // lost the focus (to the splash, another program, a recreated native
    // window) did nothing. They stay usable as on every desktop.
    MyDocumentWindow::KeepTitleBarButtonsEnabled (*this);
    // A key released while another window has the focus never reaches this one.
    if (! isActiveWindow())
        keyboardJog.FocusLost();
    // The framework reads the keys held anew when a window takes the focus.
    HeldKeys::ForgetReleased();
}
