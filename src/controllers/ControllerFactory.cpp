#include "controllers/ControllerFactory.h"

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
            return model == 49 ? ControllerChoice::larch9Network : ControllerChoice::none;
        default:
            return ControllerChoice::simulator;
    }
}

std::unique_ptr<ControllerCls> ControllerFactory (int32_t kind, int32_t model, int32_t serial,
                                                  int32_t ip, int32_t port)
{
    juce::ignoreUnused (serial, ip, port);

    // Each choice constructs its class here as the class joins the build (the
    // maker's family with the serial, the network form also with IP address
    // and port; the simulator without arguments). Until then the holder falls
    // back to the dummy, exactly as for an unknown model.
    switch (ChooseController (kind, model))
    {
        case ControllerChoice::larch9:
        case ControllerChoice::larch4:
        case ControllerChoice::larchEco:
        case ControllerChoice::larchDrv:
        case ControllerChoice::larch9Network:
        case ControllerChoice::simulator:
        case ControllerChoice::none:
            break;
    }
    return nullptr;
}
