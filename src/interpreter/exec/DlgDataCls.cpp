/*
 * Turns the dialog comment commands into a list of items and moves values between those items and
 * the program's parameters. DefineHeader empties the list and reads the title and sizes, then each
 * DefineItem appends one item; both cut their argument with SplitFields. Afterwards
 * ApplySimulationDefaults gives the items their starting values in one pass, while InitialValue
 * and Confirm treat a single item. The list and the title are shared between threads under one
 * mutex that is not recursive, so a method holding it must not call another that locks.
 */
#include "interpreter/exec/DlgDataCls.h"

#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "expression/Evaluator.h"

#include <cmath>

namespace Interpreter
{

namespace
{
    using Guard = std::lock_guard<std::mutex>;

    // Only the given number of letters is compared, so "setunits" with 5 accepts a field that
    // begins with "setun". For options with a value the number must also cover the "=", because
    // Rest cuts the field at the same place.
    bool StartsWith (const std::string& field, const char* option, std::size_t letters)
    {
        return Corvantix::StrCompareNoCaseN (field, option, letters) == 0;
    }

    /** The rest of a field after its option, white space removed. */
    std::string Rest (const std::string& field, std::size_t letters)
    {
        return Corvantix::StrTrimCopy (field.substr (letters));
    }

    /** The value of the rest of a field: quotes and blanks at its ends removed,
        then evaluated as an expression. False leaves the member unchanged. */
    bool RestValue (const std::string& field, std::size_t letters, Corvantix::ExpressionUtils::Evaluator* evaluator,
                    double& value)
    {
        std::string text = Rest (field, letters);
        // SplitFields leaves the quotes in the field, so they have to go before the text is
        // evaluated.
        Corvantix::StrTrimAny (text, " '\"");
        if (text.empty())
            return false;

        double v = 0.0;
        if (evaluator != nullptr)
        {
            if (! evaluator->Evaluate (text, v, nullptr))
                return false;
        }
        else
        {
            const char* end = nullptr;
            v = Corvantix::StrToDouble (text.c_str(), &end);
            // The whole text must be a number: without an evaluator "12mm" is refused and the
            // default stays.
            if (end != text.c_str() + text.size())
                return false;
        }
        if (! std::isfinite (v))
            return false;   // an unknown name evaluates to no number
        value = v;
        return true;
    }

    // Unlike RestValue, this uses no evaluator and strips no quotes. A failed parse leaves the
    // member at its earlier value, so a bad field does not disturb the defaults.
    bool RestInt (const std::string& field, std::size_t letters, int32_t& member)
    {
        int v = 0;
        if (! Corvantix::ParseInt (Rest (field, letters), v))
            return false;
        member = v;
        return true;
    }

    /** Half away from zero, saturated to the 32-bit range. */
    int32_t RoundToInt (double v)
    {
        const double r = std::round (v);
        // The negated comparison is also true for NaN, which therefore gives the minimum; casting
        // NaN or an out-of-range double to an integer would be undefined. In range, 2.5 gives 3
        // and -2.5 gives -3.
        if (! (r > -2147483648.0))
            return std::numeric_limits<int32_t>::min();
        if (! (r < 2147483647.0))
            return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t> (r);
    }

    bool IsGlobal (const std::string& param) { return ! param.empty() && param[0] == '_'; }
}

//==============================================================================
DlgDataCls::~DlgDataCls()
{
    const Guard guard (mutex);
    items.clear();
    title.clear();
}

void DlgDataCls::Clear()
{
    const Guard guard (mutex);
    items.clear();
    options = 0;
    width = 0;
    height = 0;
    // The values 70 and 26 also stand in the header as initializers of the class and of
    // Definition; change them together, or a cleared dialog differs from a new one.
    buttonWidth = 70;
    buttonHeight = 26;
}

void DlgDataCls::SetTitle (const std::string& text)
{
    const Guard guard (mutex);
    title = text;
}

std::string DlgDataCls::GetTitle()
{
    const Guard guard (mutex);
    return title;
}

int DlgDataCls::GetCount()
{
    const Guard guard (mutex);
    return static_cast<int> (items.size());
}

DlgDataCls::Item* DlgDataCls::GetItem (int index)
{
    const Guard guard (mutex);
    if (index < 0 || index >= static_cast<int> (items.size()))
        return nullptr;
    // The list owns the item and the caller only borrows it. Items are allocated one by one, so
    // the pointer survives later additions even when the vector grows.
    return items[static_cast<std::size_t> (index)].get();
}

bool DlgDataCls::GetNext (int& position, Item*& item)
{
    const Guard guard (mutex);
    if (position < 0 || position >= static_cast<int> (items.size()))
    {
        item = nullptr;
        return false;
    }
    // Position 0 returns the first item and leaves 1 for the next call. The mutex is held for one
    // step only, so the caller can work on the item without blocking the other methods.
    item = items[static_cast<std::size_t> (position++)].get();
    return true;
}

DlgDataCls::Item DlgDataCls::NewItem (const std::string& label)
{
    Item item;
    item.label = Corvantix::StrTrimCopy (label);
    item.param = DeriveParam (item.label);
    return item;
}

DlgDataCls::Definition DlgDataCls::GetDefinition()
{
    const Guard guard (mutex);
    Definition d;
    d.title = title;
    d.options = options;
    d.width = width;
    d.height = height;
    d.buttonWidth = buttonWidth;
    d.buttonHeight = buttonHeight;
    d.items.reserve (items.size());
    for (const auto& item : items)
        d.items.push_back (*item);
    return d;
}

//==============================================================================
void DlgDataCls::DefineHeader (const std::string& argument)
{
    // Clear locks the mutex itself, so it has to finish before the guard below is taken.
    Clear();
    const std::vector<std::string> fields = SplitFields (argument);

    const Guard guard (mutex);
    // SplitFields returns at least one field, so front is valid even for an empty argument, which
    // gives an empty title.
    title = fields.front();
    for (std::size_t i = 1; i < fields.size(); ++i)
    {
        const std::string& f = fields[i];
        // For "Setup, w=400, bh=30" the title is "Setup", width 400 and buttonHeight 30; the other
        // sizes keep what Clear set, and unknown fields are ignored.
        if (StartsWith (f, "opt=", 4))      RestInt (f, 4, options);
        else if (StartsWith (f, "w=", 2))   RestInt (f, 2, width);
        else if (StartsWith (f, "h=", 2))   RestInt (f, 2, height);
        else if (StartsWith (f, "bw=", 3))  RestInt (f, 3, buttonWidth);
        else if (StartsWith (f, "bh=", 3))  RestInt (f, 3, buttonHeight);
    }
}

void DlgDataCls::DefineItem (const std::string& argument, const std::wstring& path,
                             Corvantix::ExpressionUtils::Evaluator* evaluator)
{
    const std::vector<std::string> fields = SplitFields (argument);

    // Filled before it is added, so that the engine, which may be showing the
    // previous dialog, never sees a half-made item.
    Item item = NewItem (fields.front());
    item.path = path;
    for (std::size_t i = 1; i < fields.size(); ++i)
    {
        const std::string& f = fields[i];
        double v = 0.0;
        // An explicit param replaces the derived one as written, without the lower-casing and "_"
        // substitution of DeriveParam. Fields that match no branch are skipped, so an unknown
        // "typ=" leaves a numeric input.
        if (StartsWith (f, "param=", 6))
            item.param = Rest (f, 6);
        else if (StartsWith (f, "dec=", 4))
        {
            if (RestValue (f, 4, evaluator, v))
                item.decimals = RoundToInt (v);
        }
        else if (StartsWith (f, "def=", 4))
            RestValue (f, 4, evaluator, item.def);
        else if (StartsWith (f, "setunits", 5))
            item.setUnits = true;
        else if (StartsWith (f, "store", 5))
            item.store = true;
        else if (StartsWith (f, "min=", 4))
            RestValue (f, 4, evaluator, item.min);
        else if (StartsWith (f, "max=", 4))
            RestValue (f, 4, evaluator, item.max);
        else if (StartsWith (f, "typ=label", 9))
            item.type = dlgLabel;
        else if (StartsWith (f, "typ=checkbox", 12))
            item.type = dlgCheckbox;
        else if (StartsWith (f, "typ=image", 9))
            item.type = dlgImage;
        else if (StartsWith (f, "x=", 2))
            RestInt (f, 2, item.x);
        else if (StartsWith (f, "y=", 2))
            RestInt (f, 2, item.y);
        else if (StartsWith (f, "w=", 2))
            RestInt (f, 2, item.w);
        else if (StartsWith (f, "h=", 2))
            RestInt (f, 2, item.h);
        else if (StartsWith (f, "color=", 6))
        {
            int c = 0;
            if (Corvantix::ParseIntHex (Rest (f, 6), c))
                item.colour = c;
        }
    }

    auto owned = std::make_unique<Item> (std::move (item));
    const Guard guard (mutex);
    items.push_back (std::move (owned));
}

//==============================================================================
double DlgDataCls::InitialValue (const std::string& title, Item& item, ParameterAccess& access)
{
    // Globals leave here before store is looked at, so a "_" item never touches the stored values.
    if (IsGlobal (item.param))
    {
        double v = access.GetGlobal (item.param);
        if (! std::isfinite (v))
        {
            v = item.def;
            access.SetGlobal (item.param, v);
        }
        item.value = v;
        return v;
    }

    double v = access.GetLocal (item.param);
    if (item.store)
    {
        const std::string key = title + "," + item.param;
        if (! std::isfinite (v))
        {
            v = access.GetStored (key);
            if (! std::isfinite (v))
                v = item.def;
        }
        // Outside the test above on purpose of order: a value that came from the parameter is
        // stored too, not only one found here.
        access.SetStored (key, v);
    }
    else if (! std::isfinite (v))
    {
        v = item.def;
    }

    access.SetLocal (item.param, v);
    item.value = v;
    return v;
}

void DlgDataCls::ApplySimulationDefaults (ParameterAccess& access)
{
    const std::string t = GetTitle();
    int position = GetStartPos();
    Item* item = nullptr;
    // Images take part here, although Confirm skips them.
    while (GetNext (position, item))
        if (item->type != dlgLabel)
            InitialValue (t, *item, access);
}

void DlgDataCls::Confirm (const std::string& title, Item& item, double entered, ParameterAccess& access)
{
    if (item.type == dlgLabel || item.type == dlgImage)
        return;

    // The item and the stored value keep the number as entered; only the parameter receives the
    // converted one.
    item.value = entered;
    const bool global = IsGlobal (item.param);
    if (item.store && ! global)
        access.SetStored (title + "," + item.param, entered);

    double v = entered;
    if (item.setUnits)
    {
        const bool programInch = access.ProgramUnitsInch();
        const bool displayInch = access.DisplayUnitsInch();
        // With a display in inches and a metric program, 2 becomes 50.8; the other way round 50.8
        // becomes 2. Equal units need no conversion.
        if (programInch != displayInch)
            v = displayInch ? v * 25.4 : v / 25.4;
    }

    if (global)
        access.SetGlobal (item.param, v);
    else
        access.SetLocal (item.param, v);
}

//==============================================================================
std::vector<std::string> DlgDataCls::SplitLabel (const std::string& label)
{
    // Starting with one part keeps back() valid and makes an empty label one empty caption. The
    // quotes stay in the text: Side|Left|"A|B" gives Side, Left and "A|B" with its quotes.
    std::vector<std::string> parts (1);
    bool quoted = false;
    for (const char c : label)
    {
        if (c == '"')
            quoted = ! quoted;
        else if (c == '|' && ! quoted)
        {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// Works byte by byte, so a UTF-8 character of two bytes becomes two underscores. "Depth Z-1" gives
// "depth_z-1". A label that begins with a character outside letters, digits and "-" yields a
// leading "_", which makes the item's parameter global.
std::string DlgDataCls::DeriveParam (const std::string& label)
{
    std::string param;
    param.reserve (label.size());
    for (const char ch : label)
    {
        const unsigned char c = static_cast<unsigned char> (ch);
        if (c == 0)
            break;
        if (c == ' ')
            param += '_';
        else if (c == '_' || c == '-')
            param += static_cast<char> (c);
        else
        {
            const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char> (c - 'A' + 'a') : c;
            const bool keep = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
            param += keep ? static_cast<char> (lower) : '_';
        }
    }
    return param;
}

// One flag serves both kinds of quote, so either kind closes the other, and an unclosed quote
// keeps the rest of the argument in one field. "Depth, def='max(1,2)', x=10" gives three fields,
// the comma inside the quotes being kept.
std::vector<std::string> DlgDataCls::SplitFields (const std::string& argument)
{
    std::vector<std::string> fields (1);
    bool quoted = false;
    for (const char c : argument)
    {
        if (c == '\'' || c == '"')
            quoted = ! quoted;
        else if (c == ',' && ! quoted)
        {
            fields.emplace_back();
            continue;
        }
        fields.back() += c;
    }
    // Without this the blank after a comma would stay in front of the option name and StartsWith
    // would not match.
    for (std::string& f : fields)
        Corvantix::StrTrim (f);
    return fields;
}

} // namespace Interpreter
