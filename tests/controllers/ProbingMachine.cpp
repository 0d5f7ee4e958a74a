#include "controllers/ProbingMachine.h"

#include "controllers/MachineStatusData.h"
#include "core/NumberUtils.h"
#include "core/TextEncoding.h"
#include "controllers/engine/EngineRig.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace CorvantixTest
{

namespace
{
    /** 1000 steps per mm: the probe's resolution is 0.001 mm. */
    constexpr double stepsPerMm = 1000.0;
}

ProbingMachine::ProbingMachine (Interpreter::BuiltInScriptsCls* scripts)
    : savedSettings (std::make_unique<SettingsStruct> (MySettings)),
      log (juce::File::getSpecialLocation (juce::File::tempDirectory))
{
    // A quick machine: 100 mm/s paths, 6000 mm/min rapids, 1 ms samples.
    EngineRig::SetMachineSettings (100.0, 2000.0, 200.0, 4000.0, 4096);
    SettingsStruct& s = MySettings;
    for (int i = 0; i < 9; ++i)
        s.motorStepsPerUnit[i] = stepsPerMm;
    // A table of 450 by 450 mm and 250 mm of Z travel around the start.
    const double low[3] = { -50, -50, -150 }, high[3] = { 400, 400, 100 };
    for (int i = 0; i < 3; ++i)
    {
        s.motorLimitNeg[i] = s.motionLimitNeg[i] = low[i];
        s.motorLimitPos[i] = s.motionLimitPos[i] = high[i];
        s.motorLimitNegEn[i] = s.motorLimitPosEn[i] = s.motionLimitNegEn[i] = s.motionLimitPosEn[i] = 1;
    }
    // A touch probe on input 1 with a ball of 1 mm radius, probing at
    // 3000 mm/min and again at 600 mm/min after backing off 1 mm.
    s.probePin[0] = 1;
    s.probePin[1] = 0;
    s.probeSpeed = 3000.0;
    s.probeSpeedLow = 600.0;
    s.probeSwDist = 1.0;
    s.probeSizeX = s.probeSizeY = s.probeSizeZ = 1.0;
    s.probeOffX = s.probeOffY = 0.0;
    s.probeTravel = 2.0;
    s.probeLength = 30.0;
    s.probeUseToolTable = 0;
    world.tip.radius = 1.0;
    MachineStatus.Reset();

    EngineRig::PrepareProgram (program, machine, evaluator);
    program.modalState.SetHostInfo (&hostInfo);
    program.SetBuiltInScripts (scripts);

    engine = std::make_unique<MotionEngineCls> (machine, program);
    machine.SetControlBlock (&engine->GetControlBlock());
    machine.SetControllerFactory ([this] (int32_t, int32_t, int32_t, int32_t, int32_t) -> std::unique_ptr<ControllerCls>
    {
        auto made = std::make_unique<ProbingSim> (world);
        sim = made.get();
        return made;
    });
    host.profile = juce::File::getSpecialLocation (juce::File::tempDirectory);
    engine->SetHost (&host);
    engine->SetDialogs (&dialogs);
    machine.Init();
    machine.Connect (0, 0, 0, 0, 0);
    engine->StartEngine();
    EngineRig::WaitFor ([this] { return engine->IsEngineRunning(); });
    // The engine's first pass takes note of the connection; a run started
    // before it would be ended as one the connection changed under.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
}

ProbingMachine::~ProbingMachine()
{
    engine->StopEngine();
    machine.ReleaseController();
    machine.SetControlBlock (nullptr);
    engine.reset();
    MySettings = *savedSettings;
    MachineStatus.Reset();
}

SettingsStruct& ProbingMachine::Settings()
{
    return MySettings;
}

ProbingMachine::RunResult ProbingMachine::Run (const std::string& code, std::function<void (const juce::String&)> onAlert,
                                               int timeoutMs)
{
    RunResult result;
    const int logBefore = log.GetLines().size();
    // An error alert outlives its run; the operator closes it before the next.
    if (dialogs.IsAlertOpen())
    {
        juce::WaitableEvent pressed;
        std::thread ([&] { engine->SendDialogButtonsASync (true, false, &pressed); }).join();
        pressed.wait (5000);
    }
    const size_t alertsBefore = dialogs.Alerts().size();

    // Counted before the start: a run may show its dialog before StartCode
    // has returned, and a dialog counted as old would never be answered.
    size_t dialogsAnswered = dialogs.Customs().size();
    std::atomic<int> ended { 0 };
    if (! engine->StartCode ([&ended] { ++ended; }, Corvantix::StdToJuceString (code), scriptMode, nullptr))
        return result;

    // The operator: each message window is seen by the test, then confirmed
    // from another thread, as the pendant's OK would be.
    size_t answered = alertsBefore;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (ended.load() > 0 && engine->IsIdle() && ! engine->IsDialogShown())
        {
            result.ended = true;
            break;
        }
        const auto customs = dialogs.Customs();
        if (engine->IsDialogShown() && dialogs.IsCustomOpen() && customs.size() > dialogsAnswered)
        {
            dialogsAnswered = customs.size();
            std::vector<double> values;
            for (const auto& item : customs.back().items)
                values.push_back (item.value);
            const bool ok = onDialog ? onDialog (customs.back(), values) : true;
            dialogs.nextValues = values;
            juce::WaitableEvent pressed;
            std::thread ([&] { engine->SendDialogButtonsASync (ok, ! ok, &pressed); }).join();
            pressed.wait (5000);
            continue;
        }
        const auto alerts = dialogs.Alerts();
        if (engine->IsDialogShown() && alerts.size() > answered)
        {
            answered = alerts.size();
            if (onAlert)
                onAlert (alerts.back().text);
            juce::WaitableEvent pressed;
            std::thread ([&] { engine->SendDialogButtonsASync (true, false, &pressed); }).join();
            pressed.wait (5000);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EngineRig::WaitFor ([this] { return machine.IsBuffEmpty(); }, 5000);

    const auto alerts = dialogs.Alerts();
    for (size_t i = alertsBefore; i < alerts.size(); ++i)
        result.alerts.push_back (alerts[i].text);
    const auto lines = log.GetLines();
    for (int i = logBefore; i < lines.size(); ++i)
        result.log.add (lines[i]);
    return result;
}

void ProbingMachine::Stop()
{
    engine->RequestStop();
}

void ProbingMachine::EStop (bool on)
{
    machine.SetEStop (on ? 1 : 0);
}

void ProbingMachine::ApplySettings()
{
    engine->ApplySettings (MySettings);
}

double ProbingMachine::Param (const std::string& name)
{
    double v = std::nan ("");
    program.modalState.GetSymbol (name, v);
    return v;
}

void ProbingMachine::SetParam (const std::string& name, double value)
{
    program.modalState.SetSymbol (name, value);
}

std::string ProbingMachine::NamedText (const std::string& name)
{
    const auto it = program.modalState.namedTexts.find (name);
    return it != program.modalState.namedTexts.end() ? it->second : std::string();
}

Point3 ProbingMachine::Position()
{
    return { machine.GetMotorPositionAxis (0), machine.GetMotorPositionAxis (1), machine.GetMotorPositionAxis (2) };
}

bool ProbingMachine::MoveTo (const Point3& p, double safeZ)
{
    auto number = [] (double v) { return Corvantix::FormatDouble (v, 4, false); };
    const std::string code = "G90 G53 G00 Z" + number (safeZ) + "\nG53 G00 X" + number (p.x) + " Y" + number (p.y)
                           + "\nG53 G00 Z" + number (p.z);
    return Run (code).ended;
}

} // namespace CorvantixTest
