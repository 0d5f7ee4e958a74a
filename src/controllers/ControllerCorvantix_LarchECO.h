#pragma once

#include "controllers/ControllerCorvantix.h"

/** The economy controller: three outputs, two inputs, four limits and two control inputs, no jog inputs and no extension ports. All behaviour is the family's; the model only
    brings its I/O groups. */
class ControllerCorvantix_LarchECO : public ControllerCorvantix
{
public:
    ControllerCorvantix_LarchECO (int32_t serial, int32_t ip = 0, int32_t port = 0, const ControllerContext& context = {})
        : ControllerCorvantix (serial, ip, port, context)
    {
    }

protected:
    const CorvantixIOTable::Model& GetIOModel() const override;
};
