// MyGlobalsCls: starting and stopping the motion engine.

#include "globals/MyGlobalsCls.h"

void MyGlobalsCls::LinkMotionEngine()
{
    machineState.SetControlBlock (&motionEngine.GetControlBlock());
    machineState.SetKinematics (&kinematics);
    motionEngine.SetHost (&engineLink);
    motionEngine.SetKinematics (&kinematicsRunCheck);
    jogDevice.SetUiReadyQuery ([this] { return IsUIReady(); });
}

void MyGlobalsCls::StartMotionEngine()
{
    LinkMotionEngine();

    // The primary controller of the settings; a fresh profile names the
    // simulator, so the program works without hardware.
    const int32_t device = settingsRecord->connectionPrimaryDevice;
    machineState.Connect (device >> 16, device & 0xFFFF, settingsRecord->connectionPrimarySerial,
                          settingsRecord->connectionPrimaryIP, settingsRecord->connectionPrimaryPort);
    motionEngine.StartEngine();
}

void MyGlobalsCls::StopMotionEngine()
{
    motionEngine.StopEngine();
    jogDevice.ClearInputEntries();
    machineState.ReleaseController();
    machineState.SetControlBlock (nullptr);
}
