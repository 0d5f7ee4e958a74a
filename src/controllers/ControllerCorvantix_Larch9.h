#pragma once

#include "controllers/ControllerCorvantix.h"

/** The full-size controller: eight outputs and inputs, nine limits, jog inputs with the potentiometer, fourteen control inputs, four analog inputs and both extension ports. All behaviour is the family's; the model only
    brings its I/O groups. */
class ControllerCorvantix_Larch9 : public ControllerCorvantix
{
public:
    ControllerCorvantix_Larch9 (int32_t serial, int32_t ip = 0, int32_t port = 0, const ControllerContext& context = {})
        : ControllerCorvantix (serial, ip, port, context)
    {
    }

protected:
    const CorvantixIOTable::Model& GetIOModel() const override;
};
