#pragma once

#include "controllers/ControllerCorvantix.h"

/** The controller with built-in motor drivers: like the economy model, with the extension ports; the two output groups are described beyond the counted eight. All behaviour is the family's; the model only
    brings its I/O groups. */
class ControllerCorvantix_LarchDRV : public ControllerCorvantix
{
public:
    ControllerCorvantix_LarchDRV (int32_t serial, int32_t ip = 0, int32_t port = 0, const ControllerContext& context = {})
        : ControllerCorvantix (serial, ip, port, context)
    {
    }

protected:
    const CorvantixIOTable::Model& GetIOModel() const override;
};
