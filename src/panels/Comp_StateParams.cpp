/*
 * Builds a panel from a text file, one line at a time. The constructor reads the whole file: read
 * filters the lines, readLine picks a handler by the first field, and the handler creates a
 * display, adds it to the stack and applies the trailing attributes. A line that cannot be used
 * becomes a Problem and reading goes on; the problems are logged once at the end. Later,
 * UpdateAppearance recolours the displays without undoing the file's colours, and mouseDown serves
 * the copy menu of parameter displays.
 */
#include "panels/Comp_StateParams.h"

#include "core/NumberUtils.h"
#include "globals/MyGlobalsCls.h"
#include "panels/Comp_ValueExpr.h"
#include "panels/Comp_ValueGCodes.h"
#include "panels/Comp_ValueIOAux.h"
#include "panels/Comp_ValueIOController.h"
#include "panels/Comp_ValueIOCtrl.h"
#include "panels/Comp_ValueIOCustom.h"
#include "panels/Comp_ValueIOExtIn.h"
#include "panels/Comp_ValueIOExtOut.h"
#include "panels/Comp_ValueIOInput.h"
#include "panels/Comp_ValueIOJog.h"
#include "panels/Comp_ValueIOLimit.h"
#include "panels/Comp_ValueIOOutput.h"
#include "panels/Comp_ValueLabel.h"
#include "panels/Comp_ValueMCodes.h"
#include "panels/Comp_ValueOtherCodes.h"
#include "panels/Comp_ValueParam.h"
#include "panels/StatePanelFile.h"
#include "text/TextFileLines.h"

#include <cmath>

namespace
{
constexpr int maxLineBytes = 4096;
constexpr juce::int64 maxFileBytes = 1 << 20;
constexpr int defaultFormat = 3;
constexpr float boolFontShrink = 6.0f;
}

// The given name is only the starting value: a "name" line in the file replaces it, and the last
// such line wins.
Comp_StateParams::Comp_StateParams (const juce::File& file, const juce::String& name)
{
    setName (name);
    read (file);
    for (const auto& p : problems)
        MyGlobals.LogAppend ("|!State panel " + file.getFileName() + " line " + juce::String (p.line) + ": " + p.reason,
                             true);
}

Comp_StateParams::~Comp_StateParams() = default;

void Comp_StateParams::read (const juce::File& file)
{
    const auto text = TextFileLines::Read (file, maxLineBytes, maxFileBytes);
    if (text.GetStatus() != TextFileLines::Status::Read)
    {
        if (file.existsAsFile())
            problems.push_back ({ 0, text.DescribeStatus() });
        return;
    }
    for (const auto& line : text.GetLines())
    {
        if (line.tooLong || line.notUtf8)
        {
            problems.push_back ({ line.number, line.tooLong ? "the line is too long" : "the line is not UTF-8 text" });
            continue;
        }
        const auto t = line.text.trim();
        // Blank lines and lines starting with a semicolon are ignored without a problem.
        if (t.isEmpty() || t.startsWithChar (';'))
            continue;
        // Tested before the line is split, because a bare "---" has a single field and readLine
        // would refuse it. Text after the dashes is ignored.
        if (t.startsWith ("---"))
        {
            AddGap();
            continue;
        }
        juce::String reason;
        if (! readLine (StatePanelFile::SplitFields (t), reason))
            problems.push_back ({ line.number, reason });
    }
}

bool Comp_StateParams::readLine (const juce::StringArray& f, juce::String& reason)
{
    if (f.size() < 2)
    {
        reason = "a key needs a value";
        return false;
    }
    const auto key = StatePanelFile::Key (f[0]);
    // The unquoted form is for comparing and showing; f itself keeps its quotes, which
    // readValueLine uses for a default caption.
    const auto second = StatePanelFile::Unquote (f[1]);
    if (key == "name")
    {
        setName (second);
        return true;
    }
    if (key == "panel")
        return readCodesLine (f, second, reason);
    if (key == "io")
    {
        auto* d = makeIODisplay (second);
        if (d == nullptr)
        {
            reason = "unknown I/O kind \"" + second + "\"";
            return false;
        }
        // Fields 0 and 1 are the key and the kind, so attributes start at field 2.
        applyAttributes (*d, "io", f, 2);
        return true;
    }
    if (key == "label")
    {
        auto label = std::make_unique<Comp_ValueLabel>();
        label->SetCaption (second);
        applyAttributes (*AddDisplay (std::move (label)), "label", f, 2);
        return true;
    }
    if (key == "param" || key == "named" || key == "expr")
    {
        // Cannot fail here: a faulty expression still gets its display, which shows the error text
        // once it is evaluated.
        readValueLine (f, key == "expr");
        return true;
    }
    reason = "unknown key \"" + key + "\"";
    return false;
}

bool Comp_StateParams::readCodesLine (const juce::StringArray& f, const juce::String& kind, juce::String& reason)
{
    std::unique_ptr<Comp_Base> d;
    if (kind == "gcodes")
        d = std::make_unique<Comp_ValueGCodes>();
    else if (kind == "mcodes")
        d = std::make_unique<Comp_ValueMCodes>();
    else if (kind == "othercodes")
        d = std::make_unique<Comp_ValueOtherCodes>();
    if (d == nullptr)
    {
        reason = "unknown panel \"" + kind + "\"";
        return false;
    }
    applyAttributes (*AddDisplay (std::move (d)), "panel", f, 2);
    return true;
}

// The fields are positional: 1 is the parameter or expression, 2 the format, 3 the caption, and
// attributes start at 4. An attribute therefore needs both format and caption before it; put in
// field 2 it would be read as a format.
void Comp_StateParams::readValueLine (const juce::StringArray& f, bool expression)
{
    const auto source = StatePanelFile::Unquote (f[1]);
    std::unique_ptr<Comp_BaseValue> d;
    if (expression)
    {
        auto e = std::make_unique<Comp_ValueExpr>();
        e->SetExpression (source);
        d = std::move (e);
    }
    else
    {
        auto p = std::make_unique<Comp_ValueParam>();
        p->SetParam (source);
        d = std::move (p);
    }
    const int format = f.size() > 2 ? StatePanelFile::ParseFormat (f[2]) : defaultFormat;
    d->SetFormat (format);
    // Without a caption field the reference shows as written, quotes and all.
    d->SetCaption (f.size() > 3 ? StatePanelFile::ParseCaption (f[3]) : f[1]);
    // A bool value is shown 6 smaller than the title font, so a title height of 20 gives 14. This
    // comes before applyAttributes, so a "size" attribute still wins.
    if (format == Comp_BaseValue::formatBool)
    {
        auto font = d->GetValueLabel().getFont();
        font.setHeight (d->GetTitleFont().getHeight() - boolFontShrink);
        d->GetValueLabel().setFont (font);
    }
    auto* added = AddDisplay (std::move (d));
    // The second argument includes nested children, so a click on a label inside the display also
    // reaches mouseDown of this panel. Expression displays are not listened to and get no menu.
    if (! expression)
        added->addMouseListener (this, true);
    applyAttributes (*added, expression ? "expr" : "param", f, 4);
}

// Returns null for an unknown kind and then adds no entry. The numbered kinds count from 1 in the
// file but from 0 in the constructors: "extin2" passes 1.
Comp_Base* Comp_StateParams::makeIODisplay (const juce::String& kind)
{
    std::unique_ptr<Comp_Base> d;
    if (kind == "custom")            d = std::make_unique<Comp_ValueIOCustom>();
    else if (kind == "controller")   d = std::make_unique<Comp_ValueIOController>();
    else if (kind == "output")       d = std::make_unique<Comp_ValueIOOutput>();
    else if (kind == "input")        d = std::make_unique<Comp_ValueIOInput>();
    else if (kind == "limit")        d = std::make_unique<Comp_ValueIOLimit>();
    else if (kind == "jog")          d = std::make_unique<Comp_ValueIOJog>();
    else if (kind == "ctrl")         d = std::make_unique<Comp_ValueIOCtrl>();
    else if (kind == "aux")          d = std::make_unique<Comp_ValueIOAux>();
    else if (kind == "extin1")       d = std::make_unique<Comp_ValueIOExtIn> (0);
    else if (kind == "extin2")       d = std::make_unique<Comp_ValueIOExtIn> (1);
    else if (kind == "extout1")      d = std::make_unique<Comp_ValueIOExtOut> (0);
    else if (kind == "extout2")      d = std::make_unique<Comp_ValueIOExtOut> (1);
    return d != nullptr ? AddDisplay (std::move (d)) : nullptr;
}

// Applies the attributes from field first onwards. Unknown names, colours that do not parse and
// attributes that do not suit the display are passed over without a problem, so the display stays
// with its defaults.
void Comp_StateParams::applyAttributes (Comp_Base& display, const juce::String& kind, const juce::StringArray& fields,
                                        int first)
{
    for (const auto& a : StatePanelFile::ParseAttributes (fields, first))
    {
        juce::Colour c;
        if (a.name == "color" && StatePanelFile::ParseColour (a.value, c))
        {
            display.SetTextColour (c);
            // The fixed flag is what keeps UpdateAppearance from replacing this colour with the
            // one from the settings.
            display.SetTextColourFixed (true);
        }
        else if (a.name == "colorname" && StatePanelFile::ParseColour (a.value, c))
        {
            display.SetValueColour (c);
            display.SetValueColourFixed (true);
        }
        else if (a.name == "size")
        {
            const int size = StatePanelFile::ParseSize (a.value);
            // What "size" changes depends on the display: the lamps of an I/O display, the caption
            // of a label, the value font of a parameter or expression. On other displays it has no
            // effect.
            if (auto* io = dynamic_cast<Comp_ValueIO*> (&display))
                io->SetLedSize (size);
            else if (auto* label = dynamic_cast<Comp_ValueLabel*> (&display))
                label->SetCaptionHeight ((float) size);
            else if (auto* value = dynamic_cast<Comp_BaseValue*> (&display))
            {
                auto font = value->GetValueLabel().getFont();
                font.setHeight ((float) size);
                value->GetValueLabel().setFont (font);
            }
        }
        else if (a.name == "name" && kind == "io")
        {
            if (auto* io = dynamic_cast<Comp_ValueIO*> (&display))
                io->SetCaption (a.value);
        }
        else if (a.name == "led")
        {
            if (auto* custom = dynamic_cast<Comp_ValueIOCustom*> (&display))
                custom->SetLedList (a.value, 0);
        }
    }
}

// Sets the colours from outside instead of calling each display's own UpdateAppearance. For an I/O
// display that call would put back the lamp size and both colours from the settings and so lose
// the file's "size", "color" and "colorname".
void Comp_StateParams::UpdateAppearance()
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (auto* d = GetEntry (i))
        {
            if (! d->IsTextColourFixed())
                d->SetTextColour (juce::Colour (MySettings.uiStateColorValue));
            if (! d->IsValueColourFixed())
                d->SetValueColour (juce::Colour (MySettings.uiStateColorLabel));
            d->SetMainColour (juce::Colours::transparentBlack);
            d->SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
            d->repaint();
        }
}

juce::String Comp_StateParams::MenuNameText (const juce::String& reference)
{
    return "Name: " + StatePanelFile::Unquote (reference);
}

// NaN and infinities become "---", and that text is also what the menu copies.
juce::String Comp_StateParams::MenuValueText (double value)
{
    if (! std::isfinite (value))
        return "---";
    return juce::String (Corvantix::FormatDoubleW (value, 6, true).c_str());
}

// Also receives clicks on the panel itself; the search below then ends at once and no menu opens.
void Comp_StateParams::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;
    Comp_ValueParam* param = nullptr;
    // The event component may be a label deep inside the display, so the search climbs the parents
    // until it meets a parameter display or this panel.
    for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if ((param = dynamic_cast<Comp_ValueParam*> (c)) != nullptr)
            break;
    if (param == nullptr || param->GetReference().isEmpty())
        return;
    // Both texts are taken now and captured by value. The menu is asynchronous, so the panel may
    // be rebuilt before an item is chosen; the callback touches neither the panel nor the display,
    // and it copies the value as it was at the click.
    const auto reference = StatePanelFile::Unquote (param->GetReference());
    const auto valueText = MenuValueText (param->GetValue());
    juce::PopupMenu menu;
    menu.addItem (1, MenuNameText (reference));
    menu.addItem (2, "Value: " + valueText);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                            { e.getScreenX(), e.getScreenY(), 1, 1 }),
                        [reference, valueText] (int result)
                        {
                            // Copies the bare reference without the "Name: " prefix. A dismissed
                            // menu gives 0, which copies nothing.
                            if (result == 1)
                                juce::SystemClipboard::copyTextToClipboard (reference);
                            else if (result == 2)
                                juce::SystemClipboard::copyTextToClipboard (valueText);
                        });
}
