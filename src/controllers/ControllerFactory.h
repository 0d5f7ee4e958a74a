#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/ControllerContext.h"

#include <cstdint>
#include <memory>

/** Which controller class a connection kind and model code stand for. */
enum class ControllerChoice
{
    none,           ///< no controller for these values
    larch9,         ///< ControllerCorvantix_Larch9 on USB
    larch4,         ///< ControllerCorvantix_Larch4 on USB
    larchEco,       ///< ControllerCorvantix_LarchECO on USB
    larchDrv,       ///< ControllerCorvantix_LarchDRV on USB
    larch9Network,  ///< ControllerCorvantix_Larch9 with IP address and port
    simulator       ///< ControllerSim
};

/** Connection kinds: the upper 16 bits of a device type code. */
enum ConnectionKind : int32_t
{
    connectionSimulator = 0,
    connectionUsb = 1,
    connectionPoKeysUsb = 17,
    connectionNetwork = 4097,
    connectionPoKeysNetwork = 4113,
    connectionNetworkBit = 0x1000
};

/** The class the factory creates for a connection kind and model code: the
    maker's USB kind knows the models 49 to 52, the maker's network kind only
    49, every other kind (the simulator's and the PoKeys kinds) gives the
    simulator. */
ControllerChoice ChooseController (int32_t kind, int32_t model) noexcept;

/** Creates the controller for a connection kind, model code and identity, or
    null when there is none. Construction does not touch the device; Open does.
    The context tells the controller where the rest of the system is.
    Controller classes that are not part of the build yet give null. */
std::unique_ptr<ControllerCls> ControllerFactory (int32_t kind, int32_t model, int32_t serial,
                                                  int32_t ip, int32_t port,
                                                  const ControllerContext& context = {});
