// The operator panels in the main window on the X server, driven with real
// input (xdotool) against the simulated machine: a held jog arrow jogs and its
// release or the pointer leaving it stops the machine; the Emergency Stop and
// Pause keys act while a jog is held and while a panel's pop-up is open; the
// override strip's buttons change the override the planner reads.
#include "globals/SimulatedMachine.h"
#include "input/XDo.h"
#include "engine/JogDeviceCls.h"
#include "panels/SafetyKeys.h"
#include "text/KeyCodes.h"
#include "app/ShellLifecycle.h"
#include "support/gui/input/MainWindowFixture.h"

using PanelsTest::SimulatedMachine;

namespace
{
constexpr int emergencyStop = 349, pauseCommand = 352;

class PanelsRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    PanelsRealInput() : MainWindowFixture (Options().Simulator()) {}

    void SetUpSettings() override
    {
        MySettings.uiJogPanel = 2;
        MySettings.jogSpeedCurrent = 10;
        // The shortest time-out: a held arrow must renew its jog several times.
        MySettings.jogTimeout = 1000;
    }

    void SetUpCommands() override
    {
        for (int id : { emergencyStop, pauseCommand })
            shell->GetCommands().GetHandlers().Set (id, [this, id] (const CommandCall&) {
                ++(id == emergencyStop ? estops : pauses);
                return true;
            });
        for (int id : { emergencyStop, pauseCommand })
            shell->GetCommands().UpdateCommandStates (id, id);
        // The keys of the command table's defaults.
        auto& commands = shell->GetCommands();
        commands.GetCommand (emergencyStop)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::escapeKey, 0), {}, 0);
        commands.GetCommand (pauseCommand)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::backspaceKey, 0), {}, 0);
        commands.RebuildCommandMaps();
    }

    Layout_MainLeft& left() { return shell->GetMainForm()->GetLayout().GetLeft(); }
    Comp_JogPanel& jogPanel() { return left().GetJogPanel(); }

    static bool jogging() { return MyGlobals.jogDevice.IsJogActive(); }
    static double x() { return SimulatedMachine::MotorPosition (0); }

    /** Waits until the machine stands: two readings 300 ms apart agree. */
    static bool standsStill()
    {
        double last = x();
        return SimulatedMachine::WaitFor ([&last] {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            const double now = x();
            const bool still = std::abs (now - last) < 1e-9;
            last = now;
            return still;
        }, 5000);
    }

    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    int estops = 0, pauses = 0;
};
}

TEST_F (PanelsRealInput, HeldJogArrowJogsTheMachineAndItsReleaseStopsIt)
{
    auto& strip = jogPanel().GetEmbeddedStrip();
    ASSERT_TRUE (strip.isShowing()) << "the jog strip is embedded in the jog panel";
    auto* plus = strip.FindArrow ("X+");
    ASSERT_NE (plus, nullptr);
    ASSERT_TRUE (plus->isShowing());

    const double start = x();
    ASSERT_TRUE (XDo::MoveTo (*plus, plus->getLocalBounds().getCentre()));
    ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
    // 20 mm at 10 mm/s: held well beyond the jog time-out of 1 s.
    EXPECT_TRUE (SimulatedMachine::WaitFor ([start] { return x() > start + 20.0; }, 8000))
        << "the machine did not jog on while the arrow was held: X " << x();
    EXPECT_TRUE (jogging());
    // The emergency stop key acts while the arrow holds the jog.
    ASSERT_TRUE (XDo::Key ("Escape"));
    XDo::Pump (200);
    EXPECT_EQ (estops, 1);
    ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
    XDo::Pump (100);
    EXPECT_FALSE (jogging()) << "the release ends the jog";
    ASSERT_TRUE (standsStill());
    const double stopped = x();
    SimulatedMachine::WaitFor ([] { return false; }, 500);
    EXPECT_DOUBLE_EQ (x(), stopped);

    // The minus arrow moves back the other way.
    auto* minus = strip.FindArrow ("X-");
    ASSERT_NE (minus, nullptr);
    ASSERT_TRUE (XDo::MoveTo (*minus, minus->getLocalBounds().getCentre()));
    ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([stopped] { return x() < stopped - 1.0; }, 5000));
    ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
    XDo::Pump (100);
    EXPECT_FALSE (jogging());
}

TEST_F (PanelsRealInput, PointerLeavingAHeldArrowStopsTheJog)
{
    auto& strip = jogPanel().GetEmbeddedStrip();
    auto* plus = strip.FindArrow ("X+");
    ASSERT_NE (plus, nullptr);
    const double start = x();
    ASSERT_TRUE (XDo::MoveTo (*plus, plus->getLocalBounds().getCentre()));
    ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([start] { return x() > start + 1.0; }, 5000));
    // Still holding the button, the pointer goes to the state tab.
    ASSERT_TRUE (XDo::MoveTo (left().GetStateTab(), { 40, 60 }));
    XDo::Pump (150);
    EXPECT_FALSE (jogging()) << "leaving the arrow ends the jog although the button is still down";
    ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
    EXPECT_TRUE (standsStill());
}

TEST_F (PanelsRealInput, AHeldJogEndsWhenTheWindowLosesTheFocus)
{
    auto* plus = jogPanel().GetEmbeddedStrip().FindArrow ("X+");
    ASSERT_NE (plus, nullptr);
    const double start = x();
    ASSERT_TRUE (XDo::MoveTo (*plus, plus->getLocalBounds().getCentre()));
    ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([start] { return x() > start + 1.0; }, 5000));
    // Another window takes the focus while the button stays down over the arrow.
    juce::Component other;
    other.setBounds (700, 500, 200, 150);
    other.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    other.setVisible (true);
    other.setWantsKeyboardFocus (true);
    other.toFront (true);
    other.grabKeyboardFocus();
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return ! jogging(); }, 3000)) << "the jog outlived the focus";
    ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
    EXPECT_TRUE (standsStill());
}

TEST_F (PanelsRealInput, ThePauseKeyActsInAPopUpAndEscapeOnlyClosesIt)
{
    auto& commands = shell->GetCommands();
    ASSERT_EQ (SafetyKeys::FindSafetyCommand (commands, juce::KeyPress (juce::KeyPress::escapeKey)), emergencyStop);
    // The jog strip as a pop-up of the jog panel's icon.
    MySettings.uiJogPanel = 1;
    left().Refresh();
    XDo::Pump (200);
    auto& icon = jogPanel().GetButton();
    ASSERT_TRUE (icon.isShowing());
    ASSERT_TRUE (XDo::ClickCentre (icon));
    XDo::Pump (400);
    ASSERT_GE (modalCount(), 1) << "the jog pop-up did not open";
    ASSERT_TRUE (XDo::Key ("BackSpace"));
    EXPECT_TRUE (XDo::PumpUntil ([this] { return pauses == 1; })) << "the pause key acts inside the pop-up";
    EXPECT_GE (modalCount(), 1) << "and leaves it open";
    // Escape is the pop-up's own key: it closes it and stops nothing.
    ASSERT_TRUE (XDo::Key ("Escape"));
    EXPECT_TRUE (XDo::PumpUntil ([] { return modalCount() == 0; })) << "Escape closes the pop-up";
    XDo::Pump (200);
    EXPECT_EQ (estops, 0) << "Escape that closed the pop-up reached the emergency stop";

    // The speed editor: the pause key BackSpace edits the text there (the
    // field needs it), and Escape only closes it.
    auto& panel = jogPanel();
    ASSERT_TRUE (XDo::Run ({ "mousemove", juce::String (panel.getScreenBounds().getCentreX() + 60),
                             juce::String (panel.getScreenBounds().getCentreY()), "click", "--repeat", "2", "1" }));
    XDo::Pump (400);
    ASSERT_GE (modalCount(), 1) << "the speed editor did not open";
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr) << "the editor's field has the focus";
    ASSERT_TRUE (XDo::Key ("End"));
    const auto before = field->getText();
    ASSERT_TRUE (before.isNotEmpty());
    ASSERT_TRUE (XDo::Key ("BackSpace"));
    EXPECT_EQ (field->getText(), before.dropLastCharacters (1)) << "BackSpace deletes in the editor";
    EXPECT_EQ (pauses, 1);
    ASSERT_TRUE (XDo::Key ("Escape"));
    EXPECT_TRUE (XDo::PumpUntil ([] { return modalCount() == 0; }));
    XDo::Pump (200);
    EXPECT_EQ (estops, 0);
}

TEST_F (PanelsRealInput, AHeldStepJogKeyMovesOneStep)
{
    // Step Jog X+ on F5; a 1 mm step at 20 mm/s ends well within the hold.
    constexpr int stepJogXPlus = 1028;
    MySettings.jogStepCurrent = 1.0;
    MySettings.jogSpeedCurrent = 20.0;
    MySettings.jogRoundCurrent = 0.0;
    MyGlobals.PublishLiveSettings();
    auto& commands = shell->GetCommands();
    commands.GetCommand (stepJogXPlus)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F5Key, 0), {}, 0);
    commands.RebuildCommandMaps();
    window().grabKeyboardFocus();
    // The focus change brings the server's key map (KeymapNotify), which
    // replaces the framework's key states: it must be handled before the key
    // goes down, or a late one marks the held key as up. A pointer move
    // queued after it and seen by the window shows that it was.
    struct Moves : juce::MouseListener
    {
        int seen = 0;
        void mouseMove (const juce::MouseEvent&) override { ++seen; }
    } moves;
    window().addMouseListener (&moves, true);
    const auto inside = window().localPointToGlobal (window().getLocalBounds().getCentre());
    for (int dx : { 0, 3 })
        ASSERT_TRUE (XDo::Run ({ "mousemove", juce::String (inside.x + dx), juce::String (inside.y) }));
    const bool seen = XDo::PumpUntil ([&] { return moves.seen > 0; });
    window().removeMouseListener (&moves);
    ASSERT_TRUE (seen);
    const double start = x();
    // Held for 1.5 s: the X server repeats the key many times meanwhile.
    ASSERT_TRUE (XDo::Run ({ "keydown", "F5", "sleep", "1.5", "keyup", "F5" }));
    ASSERT_TRUE (standsStill());
    EXPECT_NEAR (x() - start, 1.0, 1e-6) << "one press, one step";
}

TEST_F (PanelsRealInput, OverrideButtonsChangeTheOverrideThePlannerReads)
{
    MySettings.speedFeedOverride = 1.0;
    auto& feed = left().GetSpeedPanels().GetFeedPanel();
    ASSERT_TRUE (feed.isShowing());
    if (! feed.IsShowingControls())
    {
        ASSERT_TRUE (XDo::ClickCentre (feed.GetButton()));
        XDo::Pump (200);
    }
    ASSERT_TRUE (feed.IsShowingControls());
    auto* strip = feed.GetStrip (0);
    ASSERT_TRUE (strip->isShowing());

    ASSERT_TRUE (XDo::ClickCentre (strip->GetDecreaseButton()));
    ASSERT_TRUE (XDo::ClickCentre (strip->GetDecreaseButton()));
    XDo::Pump (200);
    EXPECT_NEAR (MySettings.speedFeedOverride, 0.8, 1e-9);
    EXPECT_EQ (strip->GetLabel().getText(), "80.0%");
    ASSERT_TRUE (XDo::ClickCentre (strip->GetResetButton()));
    XDo::Pump (200);
    EXPECT_NEAR (MySettings.speedFeedOverride, 1.0, 1e-9);
}
