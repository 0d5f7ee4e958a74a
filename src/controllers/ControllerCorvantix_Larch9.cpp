/*
 * Supplies the I/O table for the model that the factory builds for both USB and network
 * connections.
 */
#include "controllers/ControllerCorvantix_Larch9.h"

namespace
{
using Source = CorvantixIOTable::Source;

// The PWM entries name channels 0, 1 and 5, the same three that publishStatusA fills.
const CorvantixIOTable::Group larch9Groups[] = {
    { "Output", Source::output, "1 2 3 4 | 5 6 7 8" },
    { "PWM", Source::pwm, "*PWM1:0 *PWM2:1 | *PWM6:5" },
    { "Input", Source::input, "1 2 3 4 | 5 6 7 8" },
    { "Limit", Source::limit, "1 2 3 4 | 5 6 7 8 | S:8" },
    { "Jog", Source::jog, "1 2 3 4 | 5 6 7 8 | A2:8 A1:9 S:10 | *POT" },
    { "Ctrl", Source::ctrl, "1 2 3 4 | 5 6 7 8 || 9 10 11 12 | 13 14" },
    { "Aux", Source::aux, "*1 *2 *3 *4" },
    { "Ext1 In", Source::extIn1, nullptr },
    { "Ext2 In", Source::extIn2, nullptr },
    { "Ext1 Out", Source::extOut1, nullptr },
    { "Ext2 Out", Source::extOut2, nullptr },
};

// The model's name is "Larch", without the 9 that the class carries.
const CorvantixIOTable::Model model = { "Larch", larch9Groups, (int) (sizeof (larch9Groups) / sizeof (larch9Groups[0])), 12 };
} // namespace

const CorvantixIOTable::Model& ControllerCorvantix_Larch9::GetIOModel() const
{
    return model;
}
