// File/Open and File/Import in the main window on the X server, with real X
// events (xdotool): the menu entry, the file chooser, the options dialog of
// the drawing, the Gerber board or the drill file and its OK button, the
// converted file as the loaded program, and for the board and the drill file
// the program run to its end on the simulated machine; a picture traced
// through the image import's dialog, or left by its Cancel; a program opened,
// opened again after it changed on disk, and closed.
#include "commands/RemoteFixture.h"
#include "input/XDo.h"
#include "globals/SimulatedMachine.h"
#include "support/gui/input/MainWindowFixture.h"

#include "app/ShellLifecycle.h"
#include "settings/SettingsText.h"
#include "support/TempFolder.h"
#include "commands/CommandID.h"
#include "windows/import/Comp_DlgImportCAD.h"
#include "windows/import/Comp_DlgImportGerber.h"
#include "windows/import/Comp_DlgImportImage.h"
#include "windows/import/Comp_DlgImportNCDrill.h"
#include "windows/Comp_GCode.h"

#include <algorithm>

using PanelsTest::SimulatedMachine;

namespace
{
constexpr juce::uint32 menuSettleMs = 350;

const char* const squareDxf = "0\nSECTION\n2\nENTITIES\n"
                              "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0.0\n20\n0.0\n10\n20.0\n20\n0.0\n10\n20.0\n20\n20.0\n10\n0.0\n20\n20.0\n"
                              "0\nENDSEC\n0\nEOF\n";

/** Two round pads joined by a track, in millimetres. */
const char* const twoPadBoard = "%FSLAX34Y34*MOMM*%\n%ADD10C,1.6*%\n%ADD11C,0.4*%\n%LPD*%\n"
                                "D10*\nX50000Y50000D03*\nX150000Y50000D03*\n"
                                "D11*\nX50000Y50000D02*\nX150000Y50000D01*\nM02*\n";

/** Three holes of two tools, inches with leading zeros suppressed (2:4). */
const char* const threeHoleDrill = "M48\nINCH,TZ\nT1C0.032\nT2C0.040\n%\n"
                                   "T1\nX2000Y2000\nX6000Y2000\nT2\nX4000Y4000\nM30\n";

class ImportRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    ImportRealInput() : MainWindowFixture (Options().Simulator().CommandPipe()) {}

    void SetUpSettings() override
    {
        MySettings.uiDialogType = 0;    // the framework's chooser: no desktop chooser in the test's X server
    }

    static juce::Component* FindTitled (juce::Component& root, const juce::String& title, juce::AccessibilityRole role)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getRole() == role && h->getTitle() == title)
                return child;
            if (auto* found = FindTitled (*child, title, role))
                return found;
        }
        return nullptr;
    }

    template <typename T>
    static T* FindDeep (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                return t;
            if (auto* t = FindDeep<T> (*child))
                return t;
        }
        return nullptr;
    }

    /** Opens a menu of the menu bar with a click on its name and clicks one of its items. */
    void ClickMenuItem (const juce::String& menu, const juce::String& item)
    {
        auto* bar = FindTitled (window(), menu, juce::AccessibilityRole::menuItem);
        ASSERT_NE (bar, nullptr) << menu;
        ASSERT_TRUE (XDo::ClickCentre (*bar));
        juce::Component* entry = nullptr;
        SimulatedMachine::WaitFor ([&] {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents() && entry == nullptr; ++i)
                if (desktop.getComponent (i) != &window())
                    entry = FindTitled (*desktop.getComponent (i), item, juce::AccessibilityRole::menuItem);
            return entry != nullptr && entry->isShowing();
        }, 3000);
        ASSERT_NE (entry, nullptr) << item;
        const auto shown = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (XDo::MoveTo (*entry, entry->getLocalBounds().getCentre()));
        SimulatedMachine::WaitFor ([shown] { return juce::Time::getMillisecondCounter() > shown + menuSettleMs; }, menuSettleMs + 100);
        ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
        XDo::Pump (150);
        ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
        XDo::Pump (150);
    }

    /** Chooses the File menu's item and types name into the chooser it opens. */
    void ChooseFromMenu (const juce::String& item, const juce::String& name)
    {
        // The chooser is modal: its answer is typed from within its own loop.
        bool typed = false;
        int tries = 0;
        std::function<void()> answer = [&] {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            auto* box = modal != nullptr ? FindDeep<juce::TextEditor> (*modal) : nullptr;
            if (box == nullptr || ! box->isShowing())
            {
                if (++tries < 200)
                    juce::Timer::callAfterDelay (50, answer);
                else if (modal != nullptr)
                    modal->exitModalState (0);   // fail rather than hang
                return;
            }
            XDo::ClickCentre (*box);
            XDo::Type (name);
            XDo::Key ("Return");
            typed = true;
        };
        juce::Timer::callAfterDelay (100, answer);
        ClickMenuItem ("File", item);
        ASSERT_TRUE (SimulatedMachine::WaitFor ([&typed] { return typed; }, 10000));
    }

    /** The options dialog, modal over the main window; null when none opened. */
    template <typename Dialog>
    static Dialog* WaitForDialog()
    {
        Dialog* dialog = nullptr;
        SimulatedMachine::WaitFor ([&dialog] {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            dialog = modal != nullptr ? FindDeep<Dialog> (*modal) : nullptr;
            return dialog != nullptr && dialog->isShowing();
        }, 10000);
        XDo::Pump (200);
        return dialog;
    }

    /** Machine/Start on the loaded program, and the wait for its end; the
        lowest Z the machine reached on the way. */
    double RunToEnd()
    {
        const auto ready = [] {
            return MyGlobals.motionEngine.IsIdle() && MyGlobals.machineState.IsBuffEmpty()
                   && MyGlobals.motionEngine.IsReadyForCommand();
        };
        // What the settings application hands the program at start-up: its feeds and rates.
        MyGlobals.program.ApplySettings (std::wstring(), MySettings);
        auto& commands = shell->GetCommands();
        // Start is offered once the program has loaded for its preview.
        EXPECT_TRUE (SimulatedMachine::WaitFor ([&commands, ready] {
            return ready() && ! MyGlobals.program.IsLoading() && commands.GetCommand (CommandIds::start)->enabled.load();
        }, 20000)) << "Start is not offered";
        EXPECT_TRUE (commands.RunCommand (CommandIds::start, nullptr));
        double lowest = SimulatedMachine::MotorPosition (2);
        bool started = false;
        const bool ended = SimulatedMachine::WaitFor ([&] {
            lowest = std::min (lowest, SimulatedMachine::MotorPosition (2));
            started = started || ! MyGlobals.motionEngine.IsIdle();
            return started && ready();
        }, 60000);
        EXPECT_TRUE (ended) << "the program did not run to its end";
        EXPECT_FALSE (MyGlobals.GetLogText().contains ("|!")) << "the run ended with an error: " << MyGlobals.GetLogText();
        return lowest;
    }
};
} // namespace

TEST_F (ImportRealInput, OpenThroughTheChooserAgainAfterAChangeAndCloseNeverMoveTheMachine)
{
    CorvantixTest::TempFolder folder;
    const auto program = folder.File ("square.nc");
    ASSERT_TRUE (program.replaceWithText ("G0 X0 Y0\nG1 X10 F600\nG1 Y10\nG1 X0\nM30\n", false, false, "\n"));
    SettingsText::Set (MySettings.fileLastOpen, folder.File ("earlier.nc").getFullPathName());
    const double before[] = { SimulatedMachine::MotorPosition (0), SimulatedMachine::MotorPosition (1),
                              SimulatedMachine::MotorPosition (2) };
    auto& listing = shell->GetMainForm()->GetLayout().GetRight().GetGCodeView();
    const auto loadedWithLines = [&listing] (int lines) {
        return SimulatedMachine::WaitFor ([&listing, lines] {
            return MyGlobals.IsProgramLoaded() && MyGlobals.program.lines.GetLineCount() == lines
                   && listing.GetLineCount() == lines;
        }, 20000);
    };

    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Open ...", "square.nc"));
    ASSERT_TRUE (loadedWithLines (5)) << "lines " << MyGlobals.program.lines.GetLineCount();
    EXPECT_EQ (juce::String (MyGlobals.program.fileName.c_str()), program.getFullPathName());
    EXPECT_EQ (window().GetLoadedFileName(), program.getFullPathName()) << "the title bar names the program";
    EXPECT_DOUBLE_EQ (MyGlobals.program.pathLength, 30.0);

    // Changed on disk, and opened again: the new text is the program.
    ASSERT_TRUE (program.replaceWithText ("G0 X0 Y0\nG1 X10 F600\nG1 Y10\nG1 X0\nG1 Y0\nM30\n", false, false, "\n"));
    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Open ...", "square.nc"));
    ASSERT_TRUE (loadedWithLines (6)) << "lines " << MyGlobals.program.lines.GetLineCount();
    EXPECT_DOUBLE_EQ (MyGlobals.program.pathLength, 40.0);

    ASSERT_NO_FATAL_FAILURE (ClickMenuItem ("File", "Close"));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([&listing] {
        return ! MyGlobals.IsProgramLoaded() && MyGlobals.program.lines.GetLineCount() == 0 && listing.GetLineCount() <= 1;
    }, 20000)) << "listing rows " << listing.GetLineCount();
    EXPECT_EQ (window().GetLoadedFileName(), juce::String());
    EXPECT_TRUE (MyGlobals.motionEngine.IsIdle());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ (SimulatedMachine::MotorPosition (axis), before[axis]) << "axis " << axis << " moved";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (ImportRealInput, ImportDxfThroughTheChooserAndTheOptionsDialogLoadsTheDrawing)
{
    CorvantixTest::TempFolder folder;
    const auto drawing = folder.File ("square.dxf");
    ASSERT_TRUE (drawing.replaceWithText (squareDxf, false, false, "\n"));
    // The chooser starts in the folder of the last program opened.
    SettingsText::Set (MySettings.fileLastOpen, folder.File ("earlier.nc").getFullPathName());
    MySettings.importCAD_Scale = 1.0;
    // One short pass: a low safe height, quick feeds, a shallow cut.
    MySettings.importCAD_SafeHeight = 1.0;
    MySettings.importCAD_StartHeight = 0.0;
    MySettings.importCAD_CutHeight = -0.2;
    MySettings.importCAD_StepDown = 0.0;
    MySettings.importCAD_PlungeSpeed = 1200.0;
    MySettings.importCAD_FeedSpeed = 4000.0;

    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Import DXF ...", "square.dxf"));

    // The options dialog of the drawing, modal over the main window.
    auto* dialog = WaitForDialog<Comp_DlgImportCAD>();
    ASSERT_NE (dialog, nullptr) << "the options dialog did not open";
    EXPECT_EQ (dialog->GetRecord().File, drawing);
    EXPECT_EQ (dialog->GetRecord().FormatName, "DXF");
    XDo::Pump (200);
    // Scale 2, typed into its field as an operator does.
    ASSERT_TRUE (XDo::ClickCentre (*dialog->scale.GetTextBox()));
    ASSERT_TRUE (XDo::Type ("2"));
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (100);
    EXPECT_DOUBLE_EQ (dialog->GetRecord().Scale, 2.0);
    ASSERT_TRUE (XDo::ClickCentre (dialog->GetOkButton()));

    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 20000)) << "no program loaded";
    EXPECT_EQ (juce::String (MyGlobals.program.fileName.c_str()), drawing.getFullPathName());
    EXPECT_GT (MyGlobals.program.lines.GetLineCount(), 4);
    EXPECT_DOUBLE_EQ (MySettings.importCAD_Scale, 2.0) << "the confirmed options are the new defaults";
    // The square of 20 mm, scaled by 2, reaches X40 Y40.
    const auto text = juce::String (MyGlobals.program.lines.GetText (1 << 20).c_str());
    EXPECT_TRUE (text.contains ("X40")) << text;
    EXPECT_TRUE (text.contains ("Y40")) << text;
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // The listing shows the imported program line for line, and it runs.
    auto& listing = shell->GetMainForm()->GetLayout().GetRight().GetGCodeView();
    EXPECT_TRUE (SimulatedMachine::WaitFor ([&listing] {
        return listing.GetLineCount() == MyGlobals.program.lines.GetLineCount();
    }, 20000)) << "listing rows " << listing.GetLineCount() << " of " << MyGlobals.program.lines.GetLineCount();
    EXPECT_NEAR (RunToEnd(), -0.2, 1e-6) << "the square is cut at its cut height";
    EXPECT_NEAR (SimulatedMachine::MotorPosition (2), 1.0, 1e-6) << "and the tool is back at the safe height";
}

TEST_F (ImportRealInput, ImportGerberThroughItsDialogLoadsABoardThatRunsOnTheSimulator)
{
    CorvantixTest::TempFolder folder;
    const auto board = folder.File ("board.gbr");
    ASSERT_TRUE (board.replaceWithText (twoPadBoard, false, false, "\n"));
    SettingsText::Set (MySettings.fileLastOpen, folder.File ("earlier.nc").getFullPathName());
    // Short moves: a low safe height and quick plunges keep the run brief.
    MySettings.importGerber_SafeHeight = 1.0;
    MySettings.importGerber_PlungeSpeed = 1200.0;
    MySettings.importGerber_FeedSpeed = 2400.0;
    MySettings.importGerber_CutModeCutHeight = -0.1;

    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Import Gerber ...", "board.gbr"));
    auto* dialog = WaitForDialog<Comp_DlgImportGerber>();
    ASSERT_NE (dialog, nullptr) << "the Gerber options dialog did not open";
    EXPECT_EQ (dialog->GetRecord().File, board);
    // A second isolation pass, typed as an operator does.
    ASSERT_TRUE (XDo::ClickCentre (*dialog->passes.GetTextBox()));
    ASSERT_TRUE (XDo::Type ("2"));
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (100);
    EXPECT_EQ (dialog->GetRecord().CutModePasses, 2);
    ASSERT_TRUE (XDo::ClickCentre (dialog->GetOkButton()));

    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 20000)) << "no program loaded";
    EXPECT_EQ (juce::String (MyGlobals.program.fileName.c_str()), board.getFullPathName());
    EXPECT_EQ (MySettings.importGerber_CutModePasses, 2) << "the confirmed options are the new defaults";
    const auto text = juce::String (MyGlobals.program.lines.GetText (1 << 20).c_str());
    EXPECT_TRUE (text.contains ("G01")) << text;
    EXPECT_TRUE (text.contains ("Z-0.1")) << text;
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    EXPECT_NEAR (RunToEnd(), -0.1, 1e-6) << "the isolation is milled at its cut height";
}

TEST_F (ImportRealInput, ImportNcDrillThroughItsDialogDrillsEveryHoleOnTheSimulator)
{
    CorvantixTest::TempFolder folder;
    const auto drill = folder.File ("board.drl");
    ASSERT_TRUE (drill.replaceWithText (threeHoleDrill, false, false, "\n"));
    SettingsText::Set (MySettings.fileLastOpen, folder.File ("earlier.nc").getFullPathName());
    MySettings.importNCDrill_SafeHeight = 1.0;
    MySettings.importNCDrill_PlungeSpeed = 1200.0;
    MySettings.importNCDrill_CutHeight = -0.5;

    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Import NC Drill ...", "board.drl"));
    auto* dialog = WaitForDialog<Comp_DlgImportNCDrill>();
    ASSERT_NE (dialog, nullptr) << "the NC drill options dialog did not open";
    // The dialog read how the file is written before it opened.
    EXPECT_EQ (dialog->units.GetToggleState (0), 1) << "Inches";
    EXPECT_EQ (dialog->format2.GetToggleState (1), 1) << "2:4";
    EXPECT_EQ (dialog->suppressLeading.GetToggleState (0), 1);
    ASSERT_TRUE (XDo::ClickCentre (*dialog->cutHeight.GetTextBox()));
    ASSERT_TRUE (XDo::Type ("-0.8"));
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (100);
    ASSERT_TRUE (XDo::ClickCentre (dialog->GetOkButton()));

    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 20000)) << "no program loaded";
    EXPECT_EQ (juce::String (MyGlobals.program.fileName.c_str()), drill.getFullPathName());
    EXPECT_DOUBLE_EQ (MySettings.importNCDrill_CutHeight, -0.8);
    // 0.2 in = 5.08 mm, 0.6 in = 15.24 mm, 0.4 in = 10.16 mm.
    const auto text = juce::String (MyGlobals.program.lines.GetText (1 << 20).c_str());
    for (const char* hole : { "G00 X5.08 Y5.08\n", "G00 X15.24\n", "G00 X10.16 Y10.16\n" })
        EXPECT_TRUE (text.contains (hole)) << hole << "\n" << text;

    EXPECT_NEAR (RunToEnd(), -0.8, 1e-6) << "the holes are drilled to their depth";
    EXPECT_NEAR (SimulatedMachine::MotorPosition (2), 1.0, 1e-6) << "and the drill is back at the safe height";
}


TEST_F (ImportRealInput, ImportImageThroughItsDialogTracesThePictureAndCancelLeavesTheProgram)
{
    CorvantixTest::TempFolder folder;
    const auto picture = folder.File ("square.png");
    {
        // A black square on white.
        juce::Image image (juce::Image::RGB, 80, 60, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.fillRect (20, 15, 40, 30);
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
    }
    SettingsText::Set (MySettings.fileLastOpen, folder.File ("earlier.nc").getFullPathName());
    MySettings.importImage_EdgeDetection = 0;
    MySettings.importImage_BackgroundColorUse = 1;
    MySettings.importImage_SizeX = 40.0;    // half a millimetre a pixel

    // Cancel: no conversion, the program and the options as they were.
    const bool loadedBefore = MyGlobals.IsProgramLoaded();
    const std::wstring fileBefore = MyGlobals.program.fileName;
    const int linesBefore = MyGlobals.program.lines.GetLineCount();
    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Import Image ...", "square.png"));
    auto* dialog = WaitForDialog<Comp_DlgImportImage>();
    ASSERT_NE (dialog, nullptr) << "the image import dialog did not open";
    EXPECT_EQ (dialog->GetRecord().File, picture);
    EXPECT_TRUE (dialog->GetSource().IsValid()) << "the dialog shows the picture";
    ASSERT_TRUE (XDo::ClickCentre (*dialog->edgeDetection.GetButton (1)));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([dialog] { return dialog->GetRecord().EdgeDetection == 1; }, 5000));
    ASSERT_TRUE (XDo::ClickCentre (dialog->GetCancelButton()));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 10000));
    XDo::Pump (200);
    EXPECT_FALSE (MyGlobals.IsImportRunning());
    EXPECT_EQ (MyGlobals.IsProgramLoaded(), loadedBefore);
    EXPECT_TRUE (MyGlobals.program.fileName == fileBefore);
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), linesBefore);
    EXPECT_EQ (MySettings.importImage_EdgeDetection, 0);

    // Outline tracing, a preview, and OK: the square is the program.
    ASSERT_NO_FATAL_FAILURE (ChooseFromMenu ("Import Image ...", "square.png"));
    dialog = WaitForDialog<Comp_DlgImportImage>();
    ASSERT_NE (dialog, nullptr) << "the image import dialog did not open again";
    ASSERT_TRUE (XDo::ClickCentre (*dialog->edgeDetection.GetButton (1)));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([dialog] { return dialog->GetRecord().EdgeDetection == 1; }, 5000));
    ASSERT_TRUE (XDo::ClickCentre (dialog->previewButton));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([dialog] { return dialog->GetPreviewsShown() > 0; }, 20000)) << "no preview";
    ASSERT_TRUE (XDo::ClickCentre (dialog->GetOkButton()));

    // An earlier program may still be loaded: the picture's is the one to wait for.
    ASSERT_TRUE (SimulatedMachine::WaitFor ([&picture] {
        return MyGlobals.IsProgramLoaded() && ! MyGlobals.IsImportRunning() && ! MyGlobals.program.IsLoading()
               && juce::String (MyGlobals.program.fileName.c_str()) == picture.getFullPathName();
    }, 20000)) << "the picture's program did not load";
    EXPECT_EQ (MySettings.importImage_EdgeDetection, 1) << "the confirmed options are the new defaults";
    const auto text = juce::String (MyGlobals.program.lines.GetText (1 << 20).c_str());
    EXPECT_FALSE (text.contains ("(no elements)")) << text;
    // The square spans pixels 20 to 60 across: 10 to 30 mm.
    EXPECT_TRUE (text.contains ("G01")) << text;
    EXPECT_TRUE (text.contains ("X10") || text.contains ("X9.") || text.contains ("X30") || text.contains ("X29."))
        << text;
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
