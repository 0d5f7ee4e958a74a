/*
 * Supplies the Larch4 model as a constant table of I/O groups, which GetIOModel hands out by
 * reference.
 */
#include "controllers/ControllerCorvantix_Larch4.h"

namespace
{
using Source = CorvantixIOTable::Source;

const CorvantixIOTable::Group larch4Groups[] = {
    { "Output", Source::output, "1 2 | 6" },
    { "PWM", Source::pwm, "*PWM1:0 *PWM2:1 | *PWM6:5" },
    { "Input", Source::input, "1 2 3 4" },
    { "Limit", Source::limit, "1 2 3 4" },
    { "Jog", Source::jog, "1 2 3 4 | 5 6 7 8 | A2:8 A1:9 S:10 | *POT" },
    { "Ctrl", Source::ctrl, "E:0 gap I:7 A:8 B:9" },
    { "Ext1 In", Source::extIn1, nullptr },
    { "Ext2 In", Source::extIn2, nullptr },
    { "Ext1 Out", Source::extOut1, nullptr },
    { "Ext2 Out", Source::extOut2, nullptr },
};

// The group count is taken from the array's size, so a row added above is counted without a change
// here.
const CorvantixIOTable::Model model = { "Larch4", larch4Groups, (int) (sizeof (larch4Groups) / sizeof (larch4Groups[0])), 11 };
} // namespace

const CorvantixIOTable::Model& ControllerCorvantix_Larch4::GetIOModel() const
{
    return model;
}
