#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

namespace Interpreter
{

/** Kinds of script-dialog items. */
enum DlgItemType : int32_t
{
    dlgInput = 0,       ///< numeric input
    dlgLabel = 1,
    dlgCheckbox = 2,    ///< a checkbox, or a radio group when the label lists choices
    dlgImage = 3
};

/** The definition of a script dialog that a G-code program builds with the
    comment commands "dlgname,", "dlg," and "dlgshow", and the values that
    travel between its items and the program's parameters.

    The interpreter writes the definition on its thread; the motion engine
    reads it on the message thread when it shows the dialog, possibly while
    the interpreter executes later blocks, so every operation holds the mutex
    and the engine works on a copy (GetDefinition). Item pointers stay valid
    until the next Clear. The title survives Clear; it
    changes only with "dlgname," or, when empty, takes the program name at
    "dlgshow".

    Each input item is bound to a parameter: a param beginning with "_" is a
    global named parameter of the modal state, any other a parameter of the
    current call frame. Items with store remember their value in the modal
    state's stored values under "title,param". The parameter side goes through
    ParameterAccess, so the interpreter (simulation defaults) and the motion
    engine (confirmed values) share the rules. */
class DlgDataCls
{
public:
    struct Item
    {
        std::string label;          ///< UTF-8; caption and, after "|", the choices
        std::string param;          ///< the parameter that receives the value
        double def = 0.0;
        bool setUnits = false;      ///< entered in display units, converted to program units
        double value = std::numeric_limits<double>::quiet_NaN();
        bool store = false;
        int32_t decimals = 3;
        double min = -100000.0;
        double max = 100000.0;
        int32_t x = autoLayout, y = autoLayout;   ///< pixels
        int32_t w = autoLayout, h = autoLayout;
        int32_t colour = 0;         ///< ARGB of the text, 0 default
        DlgItemType type = dlgInput;
        std::wstring path;          ///< base of image names beginning with "./"
    };

    /** What the item values need of the program: parameters, stored values and units. */
    class ParameterAccess
    {
    public:
        virtual ~ParameterAccess() = default;
        /** A global named parameter, read and written as stored (no unit conversion). */
        virtual double GetGlobal (const std::string& name) = 0;
        virtual void SetGlobal (const std::string& name, double value) = 0;
        /** A parameter of the current call frame. */
        virtual double GetLocal (const std::string& name) = 0;
        virtual void SetLocal (const std::string& name, double value) = 0;
        /** NaN when nothing is stored under the key. */
        virtual double GetStored (const std::string& key) = 0;
        virtual void SetStored (const std::string& key, double value) = 0;
        /** True when the program runs in inches (G20). */
        virtual bool ProgramUnitsInch() = 0;
        /** True when the user interface shows inches. */
        virtual bool DisplayUnitsInch() = 0;
    };

    static constexpr int32_t autoLayout = -32768;

    /** A copy of the whole definition, for the motion engine to show while the
        interpreter may already build the next one. */
    struct Definition
    {
        std::string title;
        int32_t options = 0, width = 0, height = 0, buttonWidth = 70, buttonHeight = 26;
        std::vector<Item> items;
    };

    DlgDataCls() = default;
    ~DlgDataCls();

    DlgDataCls (const DlgDataCls&) = delete;
    DlgDataCls& operator= (const DlgDataCls&) = delete;

    //==============================================================================
    int32_t options = 0;        ///< bit 0: no Cancel button; the rest are the dialog component's
    int32_t width = 0;          ///< pixels
    int32_t height = 0;
    int32_t buttonWidth = 70;
    int32_t buttonHeight = 26;

    /** Deletes every item and resets the numbers; the title stays. */
    void Clear();
    void SetTitle (const std::string& text);
    std::string GetTitle();
    int GetCount();
    /** Null for an index out of range. */
    Item* GetItem (int index);
    int GetStartPos() { return 0; }
    /** The item at position, advancing it; false and null at the end. */
    bool GetNext (int& position, Item*& item);
    /** Everything, copied under the mutex. */
    Definition GetDefinition();

    //==============================================================================
    // The comment commands. The arguments are the text after the command.

    /** "dlgname,": Clear, the first field the title, later fields dialog options. */
    void DefineHeader (const std::string& argument);
    /** "dlg,": a new item from the first field; later fields are its options,
        values evaluated with evaluator (null: plain numbers only). path is the
        main program's file name. */
    void DefineItem (const std::string& argument, const std::wstring& path,
                     Corvantix::ExpressionUtils::Evaluator* evaluator);

    //==============================================================================
    // Values

    /** The value the dialog starts with: a finite parameter wins over the
        stored value, the stored value over def; the call-frame parameter (or the
        global one for "_" names) is set to it, and a stored item stores it under
        "title,param". */
    static double InitialValue (const std::string& title, Item& item, ParameterAccess& access);
    double ComputeInitialValue (Item& item, ParameterAccess& access) { return InitialValue (GetTitle(), item, access); }
    /** "dlgshow" in a simulation: every item but labels gets its initial value,
        as if the operator had confirmed the dialog unchanged. */
    void ApplySimulationDefaults (ParameterAccess& access);
    /** What the engine does with one item after OK: store the entered value
        (when asked), convert it from display to program units (setUnits) and
        set the parameter. Labels and images are left alone. */
    static void Confirm (const std::string& title, Item& item, double entered, ParameterAccess& access);
    void ConfirmItem (Item& item, double entered, ParameterAccess& access) { Confirm (GetTitle(), item, entered, access); }

    /** The label cut at "|" (a double quote character quotes a "|"): the caption
        first, then the choices. */
    static std::vector<std::string> SplitLabel (const std::string& label);
    /** The param of a label: spaces and other characters that are not ASCII
        letters or digits become "_" ("-" and "_" stay), letters lower case. */
    static std::string DeriveParam (const std::string& label);
    /** The argument cut at every "," outside quotes (' and " both toggle), each
        field trimmed; an empty argument is one empty field. */
    static std::vector<std::string> SplitFields (const std::string& argument);

private:
    /** An item with the defaults, label trimmed, param derived. */
    static Item NewItem (const std::string& label);

    std::mutex mutex;
    std::vector<std::unique_ptr<Item>> items;
    std::string title;
};

} // namespace Interpreter
