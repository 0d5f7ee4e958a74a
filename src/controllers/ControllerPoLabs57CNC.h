#pragma once

#include "controllers/ControllerPoLabs.h"

/** The PoKeys57CNC: eleven outputs (the eight of the second external output
    byte, pin 45 and two PWM outputs on channels 5 and 2), four analog inputs
    (pins 41 to 44), the dedicated limit and home inputs, mist and flood on
    outputs 1 to 8, and the twelve I/O groups of the simulator's layout. */
class ControllerPoLabs57CNC : public ControllerPoLabs
{
public:
    static constexpr uint32_t pwmPeriod = 1250;

    explicit ControllerPoLabs57CNC (int32_t serial = 0, const ControllerContext& context = {},
                                    PoKeysLibrary* library = nullptr);

    int ReadStatus() override;
    int ConfigurePins() override;
    int SetupPulseEngine() override { return ReadAxisConfiguration(); }

    int GetIOGroupCount() override { return 12; }
    bool GetIOGroup (int groupIndex, IOGroupInfo& info) override;
    int GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale) override;

    int Spindle (int32_t index, int32_t line, int32_t direction, float speedRpm, uint8_t variant) override;
    int SpindleCmd (int32_t index, int32_t line, int32_t command, float speedRpm, uint8_t variant) override;
    int CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int Output (int32_t index, int32_t line, int32_t output, int32_t state, uint8_t variant) override;
    int OutputPWM (int32_t index, int32_t line, int32_t output, double frequencyHz, double dutyPercent,
                   uint8_t variant) override;

    /** The PWM channel of output 10 (5) and 11 (2); -1 for other outputs. */
    static int PwmChannelOf (int32_t output) noexcept;

protected:
    void publishCounts() override;
    void publishModel (const PoKeysDevice& d) override;

private:
    int coolant (int32_t index, int32_t line, int32_t pin, int32_t on);
};
