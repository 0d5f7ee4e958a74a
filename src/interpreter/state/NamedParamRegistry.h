#pragma once

#include "interpreter/state/NamedParamIds.h"

#include <cstdint>
#include <string_view>

namespace Interpreter
{

/** Who may write a named system parameter. */
enum class NamedParamAccess : uint8_t
{
    readOnly,   ///< every write answers 0
    modal,      ///< a modal-state value: written whatever the writer's settings flag
    settings    ///< the settings record or the controller: written only with the settings flag
};

/** What the caller's index selects; out of range reads NaN and writes nothing. */
enum class NamedParamIndex : uint8_t
{
    none,       ///< ignored
    axis,       ///< 0 to 8, X Y Z A B C U V W
    xyz,        ///< 0 to 2
    num,        ///< an item number: tool, coordinate system or point
    bit,        ///< 1 to 32
    aux         ///< 1 to 8
};

enum class NamedParamLimitKind : uint8_t
{
    none,           ///< taken as it is (NaN included)
    clamp,          ///< [lo, hi]
    flag,           ///< 1 when the magnitude is at least lo, else 0
    intElse,        ///< rounded (halves away from zero); outside lo..hi: otherwise
    intSaturate,    ///< rounded; below lo: lo, above hi: hi
    truncate,       ///< truncated toward zero, held to the 32-bit range
    toolNumber,     ///< rounded tool number lo..hi; anything else refused
    code,           ///< the truncated value selects a stored code
    code10          ///< the value times ten, rounded, selects a stored code
};

/** A value of a coded parameter (a G-code number) and the code it is stored as. */
struct NamedParamCode
{
    double value;
    int32_t code;
};

/** How a written value is taken before it is stored. Every kind but none
    refuses NaN: a value that is no number never becomes an offset, a speed or
    a pin number. */
struct NamedParamLimit
{
    NamedParamLimitKind kind;
    double lo;
    double hi;
    double otherwise;
    const NamedParamCode* codes;
    int32_t codeCount;

    /** The value to store (a code for the coded kinds); false when the value is
        refused and nothing is to be written. */
    bool Apply (double value, double& out) const noexcept;

    /** The value a stored code reads as: the first value with that code, or the
        last value of the list for a code without one. */
    double CodeToValue (int32_t code) const noexcept;
};

/** One row of the registry, as generated from the parameter table. */
struct NamedParamRow
{
    const char* name;       ///< lower case, beginning with "_"
    int32_t id;
    int32_t unitType;       ///< Corvantix::NameValueCls::UnitType
    NamedParamAccess access;
    NamedParamIndex index;
    NamedParamLimit limit;
};

/** The named system parameters: the fixed vocabulary of names beginning with "_"
    through which programs, expressions, scripts, panels and the C API reach the
    values of the machine and the interpreter. Each has a name, an id and a unit
    type; the modal state registers them in its named-value store and serves
    their ids. The rows are generated from NamedParams.tsv in id order. */
class NamedParamRegistry
{
public:
    static const NamedParamRow* GetRows() noexcept;
    static int GetCount() noexcept;

    /** The row with that id; null when none. */
    static const NamedParamRow* FindById (int32_t id) noexcept;
    static const NamedParamRow* FindById (NamedParamId id) noexcept { return FindById (static_cast<int32_t> (id)); }
    /** The row with that exact (lower-case) name; null when none. */
    static const NamedParamRow* FindByName (std::string_view name) noexcept;
};

} // namespace Interpreter
