#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

namespace Corvantix
{

/** Fills the fields of a value record from the fields of a source record
    (a settings record, say) through one table of member pairs, instead of
    one hand-written assignment per field.

    A pair names the field of the record being filled and the field it
    comes from. Values are converted as by static_cast, so an int flag
    becomes a bool that is true when the flag is not 0; arrays are copied
    element by element, and the source array may be longer (the first
    elements are taken). Fields that need more than a conversion (a wide
    text into UTF-8, a choice turned into a flag) stay outside the table.

        using Copy = Corvantix::FieldCopy<RunSettings, SettingsStruct>;
        static constexpr auto fields = std::make_tuple (
            Copy::Field (&RunSettings::speedTraverse, &SettingsStruct::speedTraverse),
            Copy::Field (&RunSettings::ui3DToolOff, &SettingsStruct::ui3DToolOff));
        Copy::Apply (target, record, fields);
*/
template <typename To, typename From>
class FieldCopy
{
public:
    template <typename T, typename U>
    struct Pair
    {
        T To::* to;
        U From::* from;
    };

    template <typename T, typename U>
    static constexpr Pair<T, U> Field (T To::* to, U From::* from) noexcept
    {
        return { to, from };
    }

    /** Copies every pair of the table (a std::tuple of Field results). */
    template <typename Table>
    static void Apply (To& to, const From& from, const Table& table)
    {
        std::apply ([&] (const auto&... pair) { (assign (to.*(pair.to), from.*(pair.from)), ...); }, table);
    }

private:
    template <typename T, typename U>
    static void assign (T& to, const U& from)
    {
        to = static_cast<T> (from);
    }

    template <typename T, std::size_t N, typename U, std::size_t M>
    static void assign (T (&to)[N], const U (&from)[M])
    {
        static_assert (N <= M, "the source array is shorter than the field it fills");
        for (std::size_t i = 0; i < N; ++i)
            assign (to[i], from[i]);
    }
};

} // namespace Corvantix
