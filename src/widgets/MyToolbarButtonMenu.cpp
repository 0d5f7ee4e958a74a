/*
 * Turns a list of pieces into a popup menu and sends the choice through the ordinary button click.
 * SetValue fills labels and values in step, so index i in both is one entry, shown with menu id i
 * + 1. The menu's callback calls Pick, which stores the value before it triggers the click, so a
 * listener that calls GetArgs parses the new choice.
 */
#include "widgets/MyToolbarButtonMenu.h"
#include "core/TextEncoding.h"

#include "core/StringUtils.h"

MyToolbarButtonMenu::MyToolbarButtonMenu (int itemId, const juce::String& label, std::unique_ptr<juce::Drawable> normal,
                                          std::unique_ptr<juce::Drawable> toggled)
    : MyToolbarButton (itemId, label, std::move (normal), std::move (toggled))
{
}

void MyToolbarButtonMenu::SetValue (const juce::String& text)
{
    args.type = 0;
    std::vector<std::string> pieces;
    Corvantix::StrSplit (text.toStdString(), '|', pieces, true);
    for (const auto& piece : pieces)
    {
        // The last '@' divides the piece, so a value may contain the sign itself: "a@b@Go" gives
        // value "a@b" and label "Go".
        const size_t at = piece.rfind ('@');
        if (at == std::string::npos)
        {
            labels.push_back (piece);
            values.push_back (piece);
        }
        else
        {
            labels.push_back (piece.substr (at + 1));
            values.push_back (piece.substr (0, at));
        }
    }
}

void MyToolbarButtonMenu::Pick (int n)
{
    if (n < 1 || n > (int) values.size())
        return;
    args.type = 0;
    value = values[(size_t) n - 1];
    triggerClick();
}

void MyToolbarButtonMenu::mouseDown (const juce::MouseEvent& e)
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        // A separator still uses up its index, which keeps ids and values aligned: in
        // "1@A|---|2@B" the entry B has id 3, and Pick (3) reads values[2].
        if (labels[i] == "---")
            menu.addSeparator();
        else
            menu.addItem ((int) i + 1, Corvantix::ExternalUtf8ToJuceString (labels[i]));
    }
    // The menu is open while the program runs on, so the button may be deleted before the callback
    // comes; the SafePointer is then null. A menu closed without a choice reports 0.
    juce::Component::SafePointer<MyToolbarButtonMenu> self (this);
    const auto at = e.getScreenPosition();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({ at.x, at.y, 0, 0 }),
                        [self] (int picked) {
                            if (self != nullptr && picked > 0)
                                self->Pick (picked);
                        });
}
