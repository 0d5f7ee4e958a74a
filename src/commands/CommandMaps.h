#pragma once

#include "commands/CommandID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

/** One complete set of the command table's lookup maps: public name, key and
    MDI alias to CommandID. A set is built whole and never changed afterwards;
    the table swaps a new set in when the bindings change, so a lookup always
    reads a finished set, whatever another thread rebuilds meanwhile. The name
    map, built once with the table, is shared between the sets. */
class CommandMaps
{
public:
    using NameMap = std::unordered_map<std::wstring, CommandID>;
    using KeyMap = std::unordered_map<int64_t, CommandID>;
    using AliasMap = std::unordered_map<std::wstring, CommandID>;

    CommandMaps() = default;
    CommandMaps (std::shared_ptr<const NameMap> nameMap, KeyMap keyMap, AliasMap aliasMap);

    /** 0 when nothing is registered under the key. */
    CommandID FindName (const std::wstring& name) const;
    CommandID FindKey (int64_t key) const;
    CommandID FindAlias (const std::wstring& alias) const;

    const std::shared_ptr<const NameMap>& GetNames() const noexcept { return names; }
    size_t GetKeyCount() const noexcept { return keys.size(); }
    size_t GetAliasCount() const noexcept { return aliases.size(); }

private:
    std::shared_ptr<const NameMap> names;
    KeyMap keys;
    AliasMap aliases;
};
