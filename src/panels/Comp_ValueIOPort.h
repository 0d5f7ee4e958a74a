#pragma once

#include "panels/Comp_ValueIO.h"

#include <cstdint>

/** A display of one 32-bit port word of the controller (outputs, inputs,
    limit, jog and control inputs, an extension word): lamp i shows bit i.
    Without an initialised controller every shown lamp is blank. */
class Comp_ValueIOPort : public Comp_ValueIO
{
public:
    Comp_ValueIOPort (int perRow, int shown);
    ~Comp_ValueIOPort() override;

    void RefreshUI() override;

protected:
    /** The port word of this refresh. */
    virtual uint32_t ReadWord() = 0;
    /** Shows lamp i of the word; the default shows bit i. */
    virtual void ShowLamp (Comp_LED& lamp, int i, uint32_t word);
    /** After the lamps: the subclass's own lamps (init: a controller is there). */
    virtual void RefreshOwnLamps (bool init) { juce::ignoreUnused (init); }
};
