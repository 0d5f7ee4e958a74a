#pragma once

#include "controllers/hid/HidMpg.h"
#include "controllers/hid/PendantHost.h"
#include "text/ButtonDefinition.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

struct SettingsStruct;

/** What the pendant's update keeps across rebuilds of the pendant object (the
    settings are applied again, the device list is rebuilt): the previous key
    bytes, key code and axis selector, the sample and refresh times, and the
    ring of wheel samples behind the velocity. The clock is the tests' seam. */
struct PendantSharedState
{
    static constexpr int ringSize = 20;

    std::function<double()> now;
    bool started = false;
    uint8_t previousKey1 = 0;
    uint8_t previousKey2 = 0;
    uint16_t previousKeyCode = 0;
    uint8_t previousAxisSelector = 0;
    double lastSampleTime = 0.0;
    double lastDisplayTime = 0.0;
    int ringIndex = 0;
    double ringCounts[ringSize] {};
    double ringSeconds[ringSize] {};
    double countSum = 0.0;
    double secondSum = 0.0;
    /** When the last sample with counts was taken (s). */
    double lastTurnTime = 0.0;

    /** The samples keep their times but count as still ones: the velocity is
        0 until the wheel turns again. */
    void ForgetCounts() noexcept
    {
        for (double& c : ringCounts)
            c = 0.0;
        countSum = 0.0;
    }
};

/** The wireless handwheel pendant HB04B: a receiver with a jog wheel, an axis
    selector, a step selector, keys and a four-line display. Its reports
    become the handwheel state of the machine state (which the jog logic
    follows), override changes, and key actions (built in, or bound in
    Handwheel.txt); its display shows the screen of the wheel's mode. */
class HidMpg_HB04B : public HidMpg
{
public:
    static constexpr uint16_t vendorIdHB04B = 0x10CE;
    static constexpr uint16_t productIdHB04B = 0xEB91;
    static constexpr double displayPeriodSeconds = 0.33;

    HidMpg_HB04B (HidBackend& backend, PendantHost& host, const SettingsStruct& settings, PendantSharedState& shared);
    ~HidMpg_HB04B() override;

    /** The pendant, opened, with its key table read from Handwheel.txt in
        profileFolder; null when no receiver answers. */
    static std::unique_ptr<HidMpg_HB04B> Create (HidBackend& backend, PendantHost& host, const SettingsStruct& settings,
                                                 PendantSharedState& shared, const juce::File& profileFolder);

    int Update (int timeoutMs) override;
    /** The pendant takes no queued texts. */
    int UpdateWithCommands (int timeoutMs, std::vector<std::string>&) override { return Update (timeoutMs); }
    /** Closing also ends whatever the wheel was doing: the machine state hears
        of no axis and no motion, so a running wheel jog stops. */
    void Close() override;
    bool UpdateDisplay() override;
    /** Sends the four lines as one frame of nine feature reports; false at the
        first report not taken in full. */
    bool SendDisplay (const std::string& line1, const std::string& line2, const std::string& line3,
                      const std::string& line4);

    /** Runs a command for the pendant (see the class notes in the source). */
    void RunHandwheelCommand (int commandId);
    /** The key-table item under the key number, or null. */
    const ButtonDefinition* FindKey (int number) const;
    void SetKey (int number, std::unique_ptr<ButtonDefinition> item);

    /** The display's number form: sign and whole digits right-aligned in 5
        characters, ".", then n decimals. */
    static std::string FormatNumber (double value, int decimals);
    /** The four lines of the screen of the current wheel mode. */
    void ComposeScreen (std::string lines[4]);

private:
    void handleKeys (uint8_t k1, uint8_t k2);
    void handleWheel (int8_t w);
    void speedOverrideWheel (int8_t w);
    void advanceAxisBank();
    void resetTargetOverrides();
    void keyAction (uint16_t code);
    void builtInAction (uint16_t code);
    void itemAction (const ButtonDefinition& item);
    void sampleVelocity (double now, int8_t w);
    /** The wheel jogs another axis, or none: what it did so far says nothing
        about the new one, so the velocity starts again from 0. */
    void restartVelocity (double now);
    bool sendFeature (const uint8_t* report, int size);

    PendantHost& host;
    const SettingsStruct& settings;
    PendantSharedState& shared;
    std::map<int, std::unique_ptr<ButtonDefinition>> keys;
};
