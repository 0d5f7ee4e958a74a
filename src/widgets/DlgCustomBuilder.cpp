/*
 * Turns a list of dialog items into a Comp_DlgCustom and reads the results back from it. Build
 * works from the interpreter's definition and separate starting values, BuildShown from items
 * whose captions, choices and values are already settled. Both make exactly one Add call per item,
 * in order, and ConfirmedValues relies on that when it queries the dialog by an item's index in
 * the definition.
 */
#include "widgets/DlgCustomBuilder.h"
#include "core/TextEncoding.h"

#include <limits>

namespace
{
juce::String utf8 (const std::string& text)
{
    return Corvantix::ExternalUtf8ToJuceString (text);
}
}

std::unique_ptr<Comp_DlgCustom> DlgCustomBuilder::Build (const Interpreter::DlgDataCls::Definition& definition,
                                                         const std::vector<double>& startValues,
                                                         const PictureLoader& loadPicture)
{
    auto dialog = std::make_unique<Comp_DlgCustom> (utf8 (definition.title), definition.options, definition.width,
                                                    definition.height, definition.buttonWidth,
                                                    definition.buttonHeight);
    for (size_t i = 0; i < definition.items.size(); ++i)
    {
        const auto& item = definition.items[i];
        // The starting values may be fewer than the items: with 2 values for 3 items, items 0 and
        // 1 take theirs and item 2 falls back to its def.
        const double start = i < startValues.size() ? startValues[i] : item.def;
        const auto parts = Interpreter::DlgDataCls::SplitLabel (item.label);
        const juce::String caption = parts.empty() ? juce::String() : utf8 (parts.front());
        const auto colour = (uint32_t) item.colour;
        switch (item.type)
        {
            case Interpreter::dlgLabel:
                dialog->AddLabel (caption, item.x, item.y, item.w, item.h, colour);
                break;
            case Interpreter::dlgCheckbox:
            {
                // Part 0 is the caption, so the choices start at part 1: three parts give two
                // choices, and a single part leaves the list empty.
                juce::StringArray choices;
                for (size_t k = 1; k < parts.size(); ++k)
                    choices.add (utf8 (parts[k]));
                // The state is a whole number, so 1.6 becomes 2; NaN and infinity have no rounded
                // value and start as 0.
                dialog->AddCheckbox (caption, choices, (int32_t) std::llround (std::isfinite (start) ? start : 0.0),
                                     item.x, item.y, item.w, item.h, colour);
                break;
            }
            case Interpreter::dlgImage:
                // Calling an empty std::function would throw, so without a loader the item gets an
                // empty image and still takes up its index.
                dialog->AddImage (loadPicture ? loadPicture (item) : juce::Image(), caption, item.x, item.y, item.w,
                                  item.h);
                break;
            case Interpreter::dlgInput:
            // An unknown type also becomes an input, so no item is skipped and the indices of
            // later items do not shift.
            default:
                dialog->AddInput (caption, item.decimals, item.x, start, item.min, item.max, item.y, item.w, item.h,
                                  colour);
                break;
        }
    }
    return dialog;
}

std::unique_ptr<Comp_DlgCustom> DlgCustomBuilder::BuildShown (const MotionEngineDialogs::CustomDialog& shown,
                                                              const ShownPictureLoader& loadPicture)
{
    using Item = MotionEngineDialogs::CustomItem;
    auto dialog = std::make_unique<Comp_DlgCustom> (shown.title, shown.options, shown.width, shown.height,
                                                    shown.buttonWidth, shown.buttonHeight);
    for (const auto& item : shown.items)
    {
        const auto colour = (uint32_t) item.colour;
        switch (item.kind)
        {
            case Item::kindLabel:
                dialog->AddLabel (item.caption, item.x, item.y, item.width, item.height, colour);
                break;
            case Item::kindChoice:
                // The value is rounded as in Build: 0.4 gives 0, and so does a value that is not
                // finite.
                dialog->AddCheckbox (item.caption, item.choices,
                                     (int32_t) std::llround (std::isfinite (item.value) ? item.value : 0.0), item.x,
                                     item.y, item.width, item.height, colour);
                break;
            case Item::kindPicture:
                dialog->AddImage (loadPicture ? loadPicture (item) : juce::Image(), item.caption, item.x, item.y,
                                  item.width, item.height);
                break;
            case Item::kindInput:
            default:
                dialog->AddInput (item.caption, item.decimals, item.x, item.value, item.minimum, item.maximum, item.y,
                                  item.width, item.height, colour);
                break;
        }
    }
    return dialog;
}

std::vector<double> DlgCustomBuilder::ConfirmedValues (const Interpreter::DlgDataCls::Definition& definition,
                                                      const Comp_DlgCustom& dialog)
{
    std::vector<double> values;
    for (size_t i = 0; i < definition.items.size(); ++i)
    {
        const auto type = definition.items[i].type;
        // Labels and pictures have nothing to confirm, but their NaN keeps the result as long as
        // the item list: a label followed by an input yields NaN at index 0 and the input's value
        // at index 1.
        values.push_back (type == Interpreter::dlgLabel || type == Interpreter::dlgImage
                              ? std::numeric_limits<double>::quiet_NaN()
                              : dialog.GetValue ((int) i));
    }
    return values;
}
