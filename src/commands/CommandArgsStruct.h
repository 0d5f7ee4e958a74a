#pragma once

#include <cstdint>
#include <string>

/** The optional argument of one command execution. The caller allocates it
    with new and hands it over: from then on the execution owns it and deletes
    it once the handler has returned, or without running anything. A handler
    that takes an argument checks type itself; no argument at all (null) means
    the handler's default action. */
struct CommandArgsStruct
{
    enum Type : uint32_t
    {
        typeNumber = 1,             ///< value
        typeIndexNumber = 2,        ///< index, value
        typeIndexTwoNumbers = 3,    ///< index, value, value2
        typeText = 4                ///< text
    };

    /** The index that names the separate value of the "To Value" commands. */
    static constexpr int32_t separateValueIndex = 9;

    uint32_t type = 0;
    /** Axis 0 to 8 (X Y Z A B C U V W), separateValueIndex, or an output or
        tool index, as the handler defines. */
    int32_t index = 0;
    double value = 0.0;
    double value2 = 0.0;
    /** UTF-8 text (type 4): a path or a program text. */
    std::string text;
};
