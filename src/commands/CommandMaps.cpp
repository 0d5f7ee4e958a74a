/*
 * Looks up command identities by name, key or alias without changing the maps, so concurrent
 * lookups in one set need no lock; a miss gives CommandIds::none.
 */
#include "commands/CommandMaps.h"

CommandMaps::CommandMaps (std::shared_ptr<const NameMap> nameMap, KeyMap keyMap, AliasMap aliasMap)
    : names (std::move (nameMap)), keys (std::move (keyMap)), aliases (std::move (aliasMap))
{
}

CommandID CommandMaps::FindName (const std::wstring& name) const
{
    // A default-constructed set holds no name map; every name then misses.
    if (names == nullptr)
        return CommandIds::none;
    const auto it = names->find (name);
    return it != names->end() ? it->second : CommandIds::none;
}

CommandID CommandMaps::FindKey (int64_t key) const
{
    const auto it = keys.find (key);
    return it != keys.end() ? it->second : CommandIds::none;
}

CommandID CommandMaps::FindAlias (const std::wstring& alias) const
{
    const auto it = aliases.find (alias);
    return it != aliases.end() ? it->second : CommandIds::none;
}
