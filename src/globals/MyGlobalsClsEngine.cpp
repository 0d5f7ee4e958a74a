// MyGlobalsCls: starting and stopping the motion engine.

#include "globals/MyGlobalsCls.h"

void MyGlobalsCls::LinkMotionEngine()
{
    machineState.SetControlBlock (&motionEngine.GetControlBlock());
    machineState.SetKinematics (&kinematics);
    motionEngine.SetHost (&engineLink);
    motionEngine.SetKinematics (&kinematicsRunCheck);
    jogDevice.SetUiReadyQuery ([this] { return IsUIReady(); });
    // The preview follows the operator's optional-block switch as the runs do.
    program.SetOptionalBlockSwitch (&motionEngine.GetControlBlock().OptionalBlockSwitch());
}

void MyGlobalsCls::PublishLiveSettings()
{
    motionEngine.GetControlBlock().TakeLiveValues (*settingsRecord);
}

void MyGlobalsCls::StartMotionEngine()
{
    LinkMotionEngine();

    // The primary controller of the settings; a fresh profile names the
    // simulator, so the program works without hardware.
    const int32_t device = settingsRecord->connectionPrimaryDevice;
    machineState.ApplySettings (*settingsRecord);
    machineState.Connect (device >> 16, device & 0xFFFF, settingsRecord->connectionPrimarySerial,
                          settingsRecord->connectionPrimaryIP, settingsRecord->connectionPrimaryPort);
    machineState.CopyControllerFacts (*settingsRecord);
    // The engine takes its settings as its thread starts; the jog device with it.
    jogDevice.ApplySettings (*settingsRecord);
    motionEngine.StartEngine();
}

void MyGlobalsCls::StopMotionEngine()
{
    motionEngine.StopEngine();
    jogDevice.ClearInputEntries();
    machineState.ReleaseController();
    machineState.SetControlBlock (nullptr);
}
