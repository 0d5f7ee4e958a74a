#pragma once

#include "panels/Comp_StatePanels.h"

/** The I/O window of the state tab: the controller's own I/O groups when it
    describes them, otherwise a fixed set of port displays sized by what the
    controller reports. Rebuilt after every controller connection. */
class Comp_StateIO : public Comp_StatePanels
{
public:
    Comp_StateIO();
    ~Comp_StateIO() override;

    void Rebuild();
    void UpdateAppearance() override;
};
