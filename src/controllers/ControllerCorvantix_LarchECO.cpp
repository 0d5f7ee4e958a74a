/*
 * Supplies the I/O table of the LarchECO model, the shortest of the family's tables here.
 */
#include "controllers/ControllerCorvantix_LarchECO.h"

namespace
{
using Source = CorvantixIOTable::Source;

const CorvantixIOTable::Group larchEcoGroups[] = {
    { "Output", Source::output, "1 2 | 6" },
    { "PWM", Source::pwm, "*PWM1:0 *PWM2:1 | *PWM6:5" },
    { "Input", Source::input, "1 2" },
    { "Limit", Source::limit, "1 2 3 4" },
    { "Ctrl", Source::ctrl, "E:0 gap I:7" },
};

const CorvantixIOTable::Model model = { "LarchECO", larchEcoGroups, (int) (sizeof (larchEcoGroups) / sizeof (larchEcoGroups[0])), 6 };
} // namespace

// The model is a file-level constant, so the reference stays valid after the controller is gone.
const CorvantixIOTable::Model& ControllerCorvantix_LarchECO::GetIOModel() const
{
    return model;
}
