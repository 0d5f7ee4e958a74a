#pragma once

#include "controllers/ControllerCorvantix.h"

/** The four-axis controller: three outputs, four inputs and limits, the jog inputs, four control inputs and both extension ports. All behaviour is the family's; the model only
    brings its I/O groups. */
class ControllerCorvantix_Larch4 : public ControllerCorvantix
{
public:
    ControllerCorvantix_Larch4 (int32_t serial, int32_t ip = 0, int32_t port = 0, const ControllerContext& context = {})
        : ControllerCorvantix (serial, ip, port, context)
    {
    }

protected:
    const CorvantixIOTable::Model& GetIOModel() const override;
};
