#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** What a button action does (ButtonDefinition::action). */
enum ButtonAction : int
{
    ButtonActionCommand = 0,        ///< runs the command itemId
    ButtonActionSpacer = 1,         ///< separator bar, fixed or flexible spacer
    ButtonActionPython = 2,         ///< runs the Python script in script
    ButtonActionPythonThread = 3,   ///< the same on a thread of its own
    ButtonActionExpression = 4,     ///< evaluates the expression in script
    ButtonActionPlugin = 5          ///< calls the function val of the plug-in named in script
};

/** One toolbar item as a line of a button definition file describes it: a
    button that runs a command, a Python script, an expression or a plug-in
    function, or a separator or spacer. The toolbar builds its buttons from
    these records, and the handwheel pendant keys its actions by num. A plain
    value record; the files and the parser are in ButtonFile. */
struct ButtonDefinition
{
    // The framework toolbar's item ids of the separator and the spacers.
    static constexpr std::uint32_t separatorBarId = (std::uint32_t) -1;
    static constexpr std::uint32_t fixedSpacerId = (std::uint32_t) -2;
    static constexpr std::uint32_t flexibleSpacerId = (std::uint32_t) -3;
    /** Set in the item id of script, expression and plug-in buttons (the rest is the line's index). */
    static constexpr std::uint32_t scriptItemFlag = 0x80000000u;

    static constexpr int styleButton = 0;
    static constexpr int styleMenu = 1;     ///< "typ" beginning with "me"
    static constexpr int styleSlider = 2;   ///< "typ" beginning with "sl"; built like a plain button

    int style = styleButton;
    int action = ButtonActionCommand;
    std::uint32_t itemId = 0;           ///< the CommandID, a spacer id, or index | scriptItemFlag
    juce::String script;                ///< script reference, expression or plug-in name
    juce::String name;                  ///< caption
    int num = -1;                       ///< key number (Handwheel.txt)
    juce::String tooltip;
    juce::String image;                 ///< icon file, relative to the profile folder
    bool imageChange = false;           ///< recolour the icon in the button colour
    float stroke = -1.0f;               ///< recolouring stroke width; negative keeps the icon's own
    std::uint32_t colour = 0;           ///< ARGB; 0 (transparent black) is the toolbar's default
    juce::String updown;                ///< expression for the toggled state
    juce::String enable;                ///< expression for the enabled state
    bool update = false;                ///< refresh the state periodically
    int size = 0;                       ///< length along the toolbar in pixels; 0 = the toolbar's thickness
    juce::String val;                   ///< command argument, menu entries, or plug-in function name
    juce::String param;                 ///< expression for the plug-in function's argument
};
