#pragma once

#include "expression/SymbolProvider.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class DeviceServices;
class MachineServices;
class ProfileFileResolver;

/** The symbol table an expression is evaluated against.

    Its own names (exact bytes, letter case matters) live until Clear; a name
    that nobody set reads as NaN. Symbol providers added at start-up are asked
    first, except for names beginning with ".", which are always private to the
    scope. Every read, write and clear holds the scope's lock for its whole run,
    including the calls into the providers, so several threads may evaluate
    against one scope at once. */
class Scope
{
public:
    Scope() = default;
    virtual ~Scope() = default;

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

    /** 0 for the empty name; the first provider that has the name (unless it
        begins with "."); else the own value, NaN when there is none. */
    double GetSymbol (const std::string& name);

    /** Nothing for the empty name. With tryProviders the first provider that
        has the name takes the value and nothing else happens; otherwise the own
        entry is created when missing and set. */
    void SetSymbol (const std::string& name, bool tryProviders, double value);

    /** Forgets every own value; the providers stay. */
    void Clear();

    /** Start-up only: appends a provider (not owned). Takes no lock. */
    void AddProvider (SymbolProvider* provider);

    /** Start-up only: sets where relative file names of the built-ins lie (not owned). */
    void SetFileResolver (const ProfileFileResolver* resolver) noexcept { fileResolver = resolver; }
    const ProfileFileResolver* GetFileResolver() const noexcept { return fileResolver; }

    /** Start-up only: sets where the sound, MIDI and jog built-ins find their devices (not owned). */
    void SetDeviceServices (DeviceServices* services) noexcept { deviceServices = services; }
    DeviceServices* GetDeviceServices() const noexcept { return deviceServices; }

    /** Sets where the machine, program and script built-ins reach the running
        system (not owned; null: nothing runs). Installed after the command
        table is built and removed before it goes, while other threads may
        already evaluate, hence atomic. */
    void SetMachineServices (MachineServices* services) noexcept { machineServices.store (services); }
    MachineServices* GetMachineServices() const noexcept { return machineServices.load(); }

private:
    SymbolProvider* findProvider (const std::string& name) const;

    std::mutex lock;
    std::unordered_map<std::string, double> symbols;
    std::vector<SymbolProvider*> providers;
    const ProfileFileResolver* fileResolver = nullptr;
    DeviceServices* deviceServices = nullptr;
    std::atomic<MachineServices*> machineServices { nullptr };
};
}
