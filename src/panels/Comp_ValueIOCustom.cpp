/*
 * Builds a lamp row from a comma-separated list and keeps it refreshed. SetLedList creates the
 * lamps, and bind gives each one a reader function with its index and context. RefreshUI then only
 * calls these readers, whatever the source behind them. The row vector runs from the right edge
 * leftwards, and both the width and the layout are derived from it.
 */
#include "panels/Comp_ValueIOCustom.h"

#include "controllers/MachineStateCls.h"
#include "globals/MyGlobalsCls.h"
#include "panels/Comp_ValueIOController.h"

#include <cmath>

namespace
{
double flagReader (void*, int flag)
{
    return Comp_ValueIOController::IsFlagOn (flag) ? 1.0 : 0.0;
}

// One instance per port getter, so that each fits the lamp's plain function pointer. The range
// check comes first because shifting a 32-bit word by a negative count or by 32 and more is
// undefined.
template <uint32_t (MachineStateCls::*word)()>
double bitReader (void*, int bit)
{
    if (bit < 0 || bit > 31)
        return 0.0;
    return ((Comp_ValueIO::Machine().*word)() >> bit) & 1u ? 1.0 : 0.0;
}

double parameterReader (void* context, int index)
{
    // The context is the lamp itself, whose ownerName holds the parameter key. Values within 1e-6
    // of zero count as off.
    const auto* lamp = static_cast<const Comp_LED*> (context);
    const double v = MyGlobals.program.modalState.parameters.GetValueByKey (lamp->ownerName, true, true, index);
    // An unset parameter (NaN) counts as on.
    return std::isnan (v) || std::abs (v) > 1e-6 ? 1.0 : 0.0;
}

/** Binds a lamp to what an item of the list names; the label is the item's first two characters. */
void bind (Comp_LED& lamp, const juce::String& item)
{
    static constexpr const char* flagCodes[] = { "ER", "AL", "MT", "LM", "SL", "TH", "ES" };
    lamp.SetLabel (item.substring (0, 2));
    for (int f = 0; f < Comp_ValueIOController::flagCount; ++f)
        if (item == flagCodes[f])
        {
            lamp.ownerReader = flagReader;
            lamp.ownerIndex = f;
            return;
        }
    // "_MYPAR|2" becomes key "_mypar" with index 2; without "|" the index is -1. The lamp is its
    // own context, so it must keep its address; the row holds it by unique_ptr, so growth of the
    // vector doesn't move it.
    if (item.startsWithChar ('_'))
    {
        const auto name = item.upToFirstOccurrenceOf ("|", false, false).toLowerCase();
        const auto index = item.fromFirstOccurrenceOf ("|", false, false);
        lamp.SetLabel ({});
        lamp.ownerName = name.toStdString();
        lamp.ownerIndex = index.isEmpty() ? -1 : index.getIntValue();
        lamp.ownerContext = &lamp;
        lamp.ownerReader = parameterReader;
        return;
    }
    // Only the second character is read as the number: O1 is bit 0, O9 is bit 8, and O0 gives -1,
    // which bitReader reports as off.
    const juce::juce_wchar digit = item.length() > 1 ? item[1] : 0;
    if (digit < '0' || digit > '9')
        return;
    lamp.ownerIndex = (int) (digit - '0') - 1;
    switch (item[0])
    {
        case 'O': lamp.ownerReader = bitReader<&MachineStateCls::GetOutput>; break;
        case 'I': lamp.ownerReader = bitReader<&MachineStateCls::GetInput>; break;
        case 'L': lamp.ownerReader = bitReader<&MachineStateCls::GetLimit>; break;
        case 'J': lamp.ownerReader = bitReader<&MachineStateCls::GetJog>; break;
        case 'C': lamp.ownerReader = bitReader<&MachineStateCls::GetCtrl>; break;
        default: break;
    }
}
}

Comp_ValueIOCustom::Comp_ValueIOCustom() : Comp_ValueIO (0) {}

Comp_ValueIOCustom::~Comp_ValueIOCustom()
{
    for (auto& l : row)
        if (l != nullptr)
            removeChildComponent (l.get());
}

void Comp_ValueIOCustom::SetLedList (const juce::String& list, int size)
{
    for (auto& l : row)
        if (l != nullptr)
            removeChildComponent (l.get());
    row.clear();
    // Only the base size is set here; the row is empty, and width and layout follow once it is
    // built.
    if (size > 0)
        Comp_ValueIO::SetLedSize (size);
    juce::StringArray items;
    items.addTokens (list, ",", {});
    // Backwards, so that the last item lands at the right edge and the row reads as written.
    for (int i = items.size() - 1; i >= 0; --i)
    {
        const auto item = items[i].trim().toUpperCase();
        if (item.isEmpty())
        {
            row.push_back (nullptr);
            continue;
        }
        auto lamp = std::make_unique<Comp_LED>();
        bind (*lamp, item);
        lamp->SetSize (GetLedSize());
        lamp->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*lamp, 0);
        row.push_back (std::move (lamp));
    }
    computeRowWidth();
    resized();
}

void Comp_ValueIOCustom::computeRowWidth()
{
    const int s = GetLedSize();
    rowWidth = 0;
    // At size 20 a lamp takes 16 and a gap 8; the 4 added at the end completes the outermost lamp.
    // "ER,,ES" gives 16 + 8 + 16 + 4 = 44.
    for (auto& l : row)
        rowWidth += l != nullptr ? s - 4 : (s - 4) / 2;
    if (rowWidth > 0)
        rowWidth += 4;
}

void Comp_ValueIOCustom::SetLedSize (int size)
{
    Comp_ValueIO::SetLedSize (size);
    for (auto& l : row)
        if (l != nullptr)
            l->SetSize (size);
    computeRowWidth();
    resized();
}

void Comp_ValueIOCustom::RefreshUI()
{
    if (! isShowing())
        return;
    const bool init = Machine().IsInit();
    for (auto& l : row)
    {
        if (l == nullptr)
            continue;
        // A lamp that bind left without a reader shows off, not blank, once the machine is
        // initialised.
        if (! init)
            l->SetBlank();
        else
            l->SetState (l->ownerReader != nullptr && l->ownerReader (l->ownerContext, l->ownerIndex) != 0);
    }
}

void Comp_ValueIOCustom::resized()
{
    Comp_ValueIO::resized();
    const int s = GetLedSize(), w = getWidth();
    // Distance from the right edge to the next lamp's left side; its steps must match
    // computeRowWidth.
    int c = s;
    for (auto& l : row)
    {
        if (l == nullptr)
        {
            c += (s - 4) / 2;
            continue;
        }
        l->setBounds (w - c, 5, s, s);
        c += s - 4;
    }
}
