/*
 * Supplies the I/O table of the LarchDRV model through GetIOModel.
 */
#include "controllers/ControllerCorvantix_LarchDRV.h"

namespace
{
using Source = CorvantixIOTable::Source;

// The first five rows equal those of the LarchECO table; the four extension rows are the
// difference, and they carry a null layout text.
const CorvantixIOTable::Group larchDrvGroups[] = {
    { "Output", Source::output, "1 2 | 6" },
    { "PWM", Source::pwm, "*PWM1:0 *PWM2:1 | *PWM6:5" },
    { "Input", Source::input, "1 2" },
    { "Limit", Source::limit, "1 2 3 4" },
    { "Ctrl", Source::ctrl, "E:0 gap I:7" },
    { "Ext1 In", Source::extIn1, nullptr },
    { "Ext2 In", Source::extIn2, nullptr },
    { "Ext1 Out", Source::extOut1, nullptr },
    { "Ext2 Out", Source::extOut2, nullptr },
};

const CorvantixIOTable::Model model = { "LarchDRV", larchDrvGroups, (int) (sizeof (larchDrvGroups) / sizeof (larchDrvGroups[0])), 8 };
} // namespace

const CorvantixIOTable::Model& ControllerCorvantix_LarchDRV::GetIOModel() const
{
    return model;
}
