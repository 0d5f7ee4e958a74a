/*
 * Resolves names to numbers, first through the providers and then through the scope's own map.
 * GetSymbol and SetSymbol call findProvider with the lock already held; it must not lock again,
 * since the mutex is not recursive.
 */
#include "expression/Scope.h"

#include <limits>

namespace Corvantix::ExpressionUtils
{
SymbolProvider* Scope::findProvider (const std::string& name) const
{
    for (auto* provider : providers)
        if (provider->HasSymbol (name))
            return provider;
    return nullptr;
}

double Scope::GetSymbol (const std::string& name)
{
    std::lock_guard<std::mutex> guard (lock);

    if (name.empty())
        return 0.0;

    if (name[0] != '.')
        if (auto* provider = findProvider (name))
        {
            // Stays NaN if the provider claims the name but writes no value.
            double value = std::numeric_limits<double>::quiet_NaN();
            provider->GetSymbol (name, value);
            return value;
        }

    const auto found = symbols.find (name);
    return found != symbols.end() ? found->second : std::numeric_limits<double>::quiet_NaN();
}

void Scope::SetSymbol (const std::string& name, bool tryProviders, double value)
{
    std::lock_guard<std::mutex> guard (lock);

    if (name.empty())
        return;

    if (tryProviders)
        if (auto* provider = findProvider (name))
        {
            provider->SetSymbol (name, value);
            return;
        }

    // While a provider has the name, GetSymbol does not see the value stored here, unless the name
    // begins with ".".
    symbols[name] = value;
}

void Scope::Clear()
{
    std::lock_guard<std::mutex> guard (lock);
    symbols.clear();
}

void Scope::AddProvider (SymbolProvider* provider)
{
    providers.push_back (provider);
}
}
