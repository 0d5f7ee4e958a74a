// The global object's view for the command table: what it reads of the
// machine, the engine's control block and the profile.
#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "globals/MyGlobalsCls.h"
#include "motion/MotionControlBlock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// A global object with a zeroed settings record, so each test starts from settings that are all 0.
// This struct owns the record; the global object only gets its address.
struct Globals
{
    Globals()
    {
        std::memset (record.get(), 0, sizeof (SettingsStruct));
        globals->settingsRecord = record.get();
    }
    std::unique_ptr<MyGlobalsCls> globals = std::make_unique<MyGlobalsCls>();
    std::unique_ptr<SettingsStruct> record = std::make_unique<SettingsStruct>();
};
}

TEST (GlobalCommandHost, WithoutAProfileNothingIsWritten)
{
    Globals g;
    GlobalCommandHost host (*g.globals);
    EXPECT_EQ (host.GetProfileFolder(), juce::File());

    // The host is passed twice because it serves as both the source of the machine's state and the
    // receiver of the table's requests.
    CommandsCls commands (host, host);
    commands.InitCommands();
    commands.RebuildCommandMaps();
    EXPECT_EQ (commands.GetKeysFile(), juce::File());
    EXPECT_EQ (commands.FindCommandByKey (27), CommandIds::emergencyStop);   // defaults in memory
    // An empty juce::File stands for "no file": with no profile folder, neither the key file nor a
    // command's script gets a path.
    EXPECT_EQ (commands.GetCommandScriptFile (commands.GetCommand (712)), juce::File());
}

TEST (GlobalCommandHost, ProfileFolderAndKeysFile)
{
    CorvantixTest::TempFolder temp;
    Globals g;
    // The profile folder is the profiles folder followed by the profile name, here the temporary
    // folder's "Shop".
    g.globals->profilesFolder = temp.Folder().getFullPathName() + "/";
    g.globals->profileName = "Shop";
    GlobalCommandHost host (*g.globals);
    EXPECT_EQ (host.GetProfileFolder(), temp.File ("Shop"));

    // The folder has to exist before InitCommands, which writes Keys.txt into it when there is
    // none.
    temp.File ("Shop").createDirectory();
    CommandsCls commands (host, host);
    commands.InitCommands();
    EXPECT_TRUE (temp.File ("Shop/Keys.txt").existsAsFile());
}

TEST (GlobalCommandHost, EngineWordsComeFromTheControlBlock)
{
    Globals g;
    GlobalCommandHost host (*g.globals);
    // With no control block attached the engine reads as state 0 and ready for a command.
    EXPECT_EQ (host.GetEngineState(), 0);
    EXPECT_TRUE (host.IsEngineReadyForCommand());

    MotionControlBlock block;
    g.globals->machineState.SetControlBlock (&block);
    block.SetState (MotionControlBlock::stateJogging);
    EXPECT_EQ (host.GetEngineState(), MotionControlBlock::stateJogging);
    EXPECT_FALSE (host.IsEngineReadyForCommand());
    block.SetState (MotionControlBlock::stateIdle);
    ASSERT_TRUE (block.RequestImmediateStop());
    EXPECT_EQ (host.GetControlRequest(), MotionControlBlock::requestImmediateStop);
    // The block is a local that is destroyed before g, so it is detached while it still exists.
    g.globals->machineState.SetControlBlock (nullptr);
}

TEST (GlobalCommandHost, ToolbarFlagsAreTheControllerStatus)
{
    Globals g;
    GlobalCommandHost host (*g.globals);
    // Addresses are compared, not values: the host hands out the global status fields themselves,
    // so a reader of the pointer sees later changes.
    EXPECT_EQ (host.GetStatusFlag (CommandStateSource::StatusFlag::mist), &MachineStatus.mist);
    EXPECT_EQ (host.GetStatusFlag (CommandStateSource::StatusFlag::flood), &MachineStatus.flood);
    EXPECT_EQ (host.GetStatusFlag (CommandStateSource::StatusFlag::spindleOn), &MachineStatus.spindleOn);
}

TEST (GlobalCommandHost, JogInputBindingsReachTheJogDevice)
{
    Globals g;
    GlobalCommandHost host (*g.globals);
    CommandsCls commands (host, host);
    commands.InitCommands();
    // The second pass would count two entries per command if a rebuild added to the old bindings.
    for (int pass = 0; pass < 2; ++pass)
    {
        commands.RebuildCommandMaps();
        // The default table binds X- to pin 1 of bank 0 and its step form to
        // pin 1 of bank 1; a rebuild starts from an empty table.
        const auto entries = g.globals->jogDevice.GetInputEntries();
        int xMinus = 0, xMinusStep = 0;
        for (const auto& e : entries)
        {
            if (e.commandId == 1001)
            {
                ++xMinus;
                EXPECT_EQ (e.inputMask, 0x1u);
                EXPECT_EQ (e.isStep, 0);
            }
            if (e.commandId == 1027)
            {
                ++xMinusStep;
                // Banks lie eight bits apart in the mask: the first pin of bank 0 is 0x1, that of
                // bank 1 is 0x1 shifted left by 8, 0x100.
                EXPECT_EQ (e.inputMask, 0x100u);
                EXPECT_EQ (e.isStep, 1);
            }
        }
        // The counts also catch a missing binding, since the checks inside the loop run only for
        // entries that were found.
        EXPECT_EQ (xMinus, 1) << pass;
        EXPECT_EQ (xMinusStep, 1) << pass;
    }
}
