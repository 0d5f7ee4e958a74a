#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace CorvantixTest
{
/** Bytes of a hex text ("-" or "" for none); an odd or non-hex text gives an
    empty result and sets ok to false. */
inline std::vector<uint8_t> bytesFromHex (const std::string& hex, bool& ok)
{
    std::vector<uint8_t> bytes;
    ok = true;
    if (hex == "-")
        return bytes;
    if (hex.size() % 2 != 0)
    {
        ok = false;
        return {};
    }
    auto nibble = [&ok] (char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        ok = false;
        return 0;
    };
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back (static_cast<uint8_t> (nibble (hex[i]) * 16 + nibble (hex[i + 1])));
    return ok ? bytes : std::vector<uint8_t> {};
}

inline std::vector<uint8_t> bytesFromHex (const std::string& hex)
{
    bool ok;
    return bytesFromHex (hex, ok);
}

/** The tab-separated fields of every line of a test data file, skipping empty
    lines and lines beginning with '#'. */
inline std::vector<std::vector<std::string>> readTsv (const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in (path);
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream ss (line);
        std::string field;
        while (std::getline (ss, field, '\t'))
            fields.push_back (field);
        rows.push_back (fields);
    }
    return rows;
}
} // namespace CorvantixTest
