/*
 * Maps a connection kind and model number to a controller object. ChooseController makes the
 * decision without constructing anything, and ControllerFactory builds what it chose. A new model
 * therefore needs a case in both.
 */
#include "controllers/ControllerFactory.h"

#include "controllers/ControllerCorvantix_Larch4.h"
#include "controllers/ControllerCorvantix_Larch9.h"
#include "controllers/ControllerCorvantix_LarchDRV.h"
#include "controllers/ControllerCorvantix_LarchECO.h"
#include "controllers/ControllerSim.h"

// A kind that is neither USB nor network selects the simulator, whatever the model number.
ControllerChoice ChooseController (int32_t kind, int32_t model) noexcept
{
    switch (kind)
    {
        case connectionUsb:
            switch (model)
            {
                case 49: return ControllerChoice::larch9;
                case 50: return ControllerChoice::larch4;
                case 51: return ControllerChoice::larchEco;
                case 52: return ControllerChoice::larchDrv;
                default: return ControllerChoice::none;
            }
        case connectionNetwork:
            // Over the network only model 49 is accepted; 50 to 52 answer none here although USB
            // knows them.
            return model == 49 ? ControllerChoice::larch9Network : ControllerChoice::none;
        default:
            return ControllerChoice::simulator;
    }
}

// The caller owns the result and must expect null, which stands for an unsupported model. USB
// controllers get 0 for ip and port even if the caller passed others.
std::unique_ptr<ControllerCls> ControllerFactory (int32_t kind, int32_t model, int32_t serial,
                                                  int32_t ip, int32_t port, const ControllerContext& context)
{
    switch (ChooseController (kind, model))
    {
        case ControllerChoice::larch9: return std::make_unique<ControllerCorvantix_Larch9> (serial, 0, 0, context);
        case ControllerChoice::larch4: return std::make_unique<ControllerCorvantix_Larch4> (serial, 0, 0, context);
        case ControllerChoice::larchEco: return std::make_unique<ControllerCorvantix_LarchECO> (serial, 0, 0, context);
        case ControllerChoice::larchDrv: return std::make_unique<ControllerCorvantix_LarchDRV> (serial, 0, 0, context);
        case ControllerChoice::larch9Network:
            return std::make_unique<ControllerCorvantix_Larch9> (serial, ip, port, context);
        case ControllerChoice::simulator:
            // The simulator receives only the settings, not the rest of the context.
            return std::make_unique<ControllerSim> (context.settings);
        case ControllerChoice::none:
            break;
    }
    return nullptr;
}
