/*
 * Shows one parameter's value, picked by a text reference. SetParam splits that text once into a
 * key and an index, and each refresh of a showing component reads the value with them. An index
 * taken from another parameter is looked up again in ResolveIndex at every refresh, so the display
 * follows it.
 */
#include "panels/Comp_ValueParam.h"

#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "globals/MyGlobalsCls.h"

#include <cmath>
#include <vector>

namespace
{
constexpr size_t maxReferenceBytes = 511;

std::string trimControls (const std::string& s)
{
    const auto first = s.find_first_not_of ("\r\n\t");
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of ("\r\n\t") - first + 1);
}

const Corvantix::NameValueCls& parameters()
{
    return MyGlobals.program.modalState.parameters;
}
}

Comp_ValueParam::Comp_ValueParam() = default;
Comp_ValueParam::~Comp_ValueParam() = default;

// "Pos|2" gives key "pos" and index 2; "Pos|Axis" gives indexFromParameter and indexKey "Axis",
// whose letter case is kept. The old key and index are cleared first, so a shorter reference
// leaves nothing behind.
void Comp_ValueParam::SetParam (const juce::String& r)
{
    reference = r;
    key.clear();
    indexKey.clear();
    index = noIndex;
    std::string text = r.toStdString();
    if (text.size() > maxReferenceBytes)
        text.resize (maxReferenceBytes);
    std::vector<std::string> raw, fields;
    Corvantix::StrSplit (text, '|', raw, false);
    // Pieces left empty by trimming are dropped, so "pos||2" reads like "pos|2".
    for (auto& p : raw)
        if (auto t = trimControls (p); ! t.empty())
            fields.push_back (t);
    if (fields.empty())
        return;
    key = fields[0];
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    if (fields.size() < 2)
        return;
    int n = 0;
    if (Corvantix::ParseInt (fields[1], n))
        index = n;
    else
    {
        index = indexFromParameter;
        indexKey = fields[1];
    }
}

int Comp_ValueParam::ResolveIndex() const
{
    if (index != indexFromParameter)
        return index;
    const double v = parameters().GetValueByKey (indexKey, true, true, -1);
    // A value of 1.6 selects element 2; NaN, infinity and negatives give -1.
    return std::isfinite (v) && v >= 0 ? (int) std::round (v) : -1;
}

void Comp_ValueParam::RefreshUI()
{
    if (! isShowing())
        return;
    Comp_BaseValue::RefreshUI();
    SetValue (parameters().GetValueByKey (key, MySettings.units == 0, true, ResolveIndex()));
}
