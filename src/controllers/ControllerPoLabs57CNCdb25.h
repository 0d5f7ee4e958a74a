#pragma once

#include "controllers/ControllerPoLabs.h"

/** The PoKeys57CNCdb25: four outputs on pins 1, 14, 16 and 17, the step and
    direction pins of the DB25 port, and two I/O groups. */
class ControllerPoLabs57CNCdb25 : public ControllerPoLabs
{
public:
    explicit ControllerPoLabs57CNCdb25 (int32_t serial = 0, const ControllerContext& context = {},
                                        PoKeysLibrary* library = nullptr);

    int ReadStatus() override;
    int ConfigurePins() override;
    int SetupPulseEngine() override { return ReadAxisConfiguration(); }

    int GetIOGroupCount() override { return 2; }
    bool GetIOGroup (int groupIndex, IOGroupInfo& info) override;
    int GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale) override;

    int Output (int32_t index, int32_t line, int32_t output, int32_t state, uint8_t variant) override;

    /** The pins (from 1) of outputs 1 to 4. */
    static constexpr int outputPins[4] = { 1, 14, 16, 17 };

protected:
    void publishCounts() override;
    void publishModel (const PoKeysDevice& d) override;
};
