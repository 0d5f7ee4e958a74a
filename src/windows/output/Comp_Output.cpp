/*
 * Shows the log queue as a one-column table that fetches its row count and texts from the global
 * object on demand. Changes come in through Update: on another thread it posts itself through the
 * shared State, and on the message thread it compares queue versions, refreshes the rows and
 * follows the end while pinned. Painting uses ParseMarkup to split a line's leading markers from
 * its text. The toolbar and the right-click menu copy lines, clear the queue or set the pin.
 */
#include "windows/output/Comp_Output.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/Fonts.h"
#include "windows/WindowIcons.h"

namespace
{
constexpr int columnId = 1, columnWidth = 5000;
constexpr int listIndent = 4;
constexpr int copyLineItem = 1;
constexpr float selectedContrast = 0.1f;

juce::Font markupFont (const Comp_Output::Markup& m)
{
    const float h = Comp_Output::fontHeight;
    // Both flags are tested first; otherwise a bold italic line would stop at the bold case.
    if (m.bold && m.italic)
        return Corvantix::CreateCodeFontBoldItalic (h);
    if (m.bold)
        return Corvantix::CreateCodeFontBold (h);
    if (m.italic)
        return Corvantix::CreateCodeFontItalic (h);
    return Corvantix::CreateCodeFont (h);
}

bool onMessageThread()
{
    // Asking without creating keeps a logging thread from setting up a message manager. When there
    // is none, the caller counts as being on another thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

Comp_Output::Comp_Output (bool framed) : Comp_WithToolbar (framed)
{
    setName ("Output");
    setWantsKeyboardFocus (false);
    list.setName ("OutputList");
    // The column has a minimum width of 30 and no maximum. It is far wider than the view so that
    // long lines can be scrolled to sideways.
    list.getHeader().addColumn ({}, columnId, columnWidth, 30, -1, juce::TableHeaderComponent::visible);
    list.setHeaderHeight (0);
    list.getHeader().setVisible (false);
    list.setOutlineThickness (0);
    list.setMultipleSelectionEnabled (false);
    list.setWantsKeyboardFocus (false);
    list.setRowHeight ((int) Corvantix::CreateCodeFont (fontHeight).getHeight());
    list.setModel (this);
    // Clicks land on the row components inside the list, so the listener must include nested
    // children for mouseDown to see them.
    list.addMouseListener (this, true);
    addAndMakeVisible (list);
    state->owner.store (this);
}

Comp_Output::~Comp_Output()
{
    // Posted updates run on the message thread, as this does, so one still waiting finds no owner
    // and does nothing.
    state->owner.store (nullptr);
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

//==============================================================================
void Comp_Output::Update()
{
    if (! onMessageThread())
    {
        // One posted update at a time: it reads the queue as it is when it runs,
        // so a burst of lines costs one refresh and the message queue stays short.
        if (state->pending.exchange (true))
            return;
        // The message may run after the window and its state are gone; a weak pointer then fails
        // to lock and the update is dropped.
        std::weak_ptr<State> target = state;
        juce::MessageManager::callAsync ([target] {
            if (auto s = target.lock())
            {
                // The flag is cleared before the queue is read. A line logged during the refresh
                // can then post a new update; clearing it afterwards would swallow that line's
                // request.
                s->pending.store (false);
                if (auto* self = s->owner.load())
                    self->Update();
            }
        });
        return;
    }
    // The refresh timer calls this too: an unchanged queue costs nothing.
    const auto version = MyGlobals.GetLogVersion();
    if (version == shownVersion)
        return;
    // The version was read before the rows. A line that arrives in between raises the version
    // again, so the next call refreshes once more instead of missing it.
    shownVersion = version;
    const int n = getNumRows();
    list.updateContent();
    if (pinned)
        list.scrollToEnsureRowIsOnscreen (n);
    // Once the queue is at its limit, the row count can stay the same while the lines behind the
    // rows change, so the rows are painted again whatever the count.
    list.repaint();
}

//==============================================================================
int Comp_Output::getNumRows() { return MyGlobals.GetLogLineCount(); }

// Markers may come in any order: "|!|bTool" gives attention and bold with textStart 4, so "Tool"
// is painted. In "|xTool" the scan stops at once and the whole line is text. For a lone "|" the
// second character read is the terminating null, which matches no marker.
Comp_Output::Markup Comp_Output::ParseMarkup (const juce::String& line)
{
    Markup m;
    auto p = line.getCharPointer();
    // Each marker is two characters; anything else (also "|" alone) ends the scan.
    for (;;)
    {
        if (p[0] != '|')
            break;
        const auto c = p[1];
        if (c == '!')
            m.attention = true;
        else if (c == 'b')
            m.bold = true;
        else if (c == 'i')
            m.italic = true;
        else
            break;
        p += 2;
        m.textStart += 2;
    }
    return m;
}

void Comp_Output::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    if (selected)
    {
        // The highlight is derived from the window's own colour, so it stands out on both dark and
        // light backgrounds.
        g.setColour (GetMainColour().contrasting (selectedContrast));
        g.fillRect (0, 0, width, height);
    }
}

void Comp_Output::paintCell (juce::Graphics& g, int row, int, int width, int height, bool)
{
    juce::String line;
    MyGlobals.GetLogLine (row, line);
    const auto m = ParseMarkup (line);
    const auto text = line.substring (m.textStart);
    // An empty line, or one made of markers alone, leaves nothing to draw.
    if (text.isEmpty())
        return;
    const juce::Colour colour = m.attention ? juce::Colour (MySettings.uiToolbarColorBtnActive) : GetTextColour();
    juce::AttributedString run;
    run.append (text, markupFont (m), colour);
    run.draw (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
}

//==============================================================================
juce::ToolbarItemComponent* Comp_Output::GetToolbarButton (int index)
{
    switch (index)
    {
        case 0:
        {
            auto* pin = MakeButton (itemPin, MyGlobals.Translate ("Wnd/Output/Pin"), WindowIcons::Pin(), true);
            // The button takes over the current state silently, so building the toolbar does not
            // count as a click.
            pin->setToggleState (pinned, juce::dontSendNotification);
            return pin;
        }
        case 1: return new MyToolbar::Spacer (-2, 0, 1.0f);
        case 2: return MakeButton (itemCopy, MyGlobals.Translate ("Wnd/Output/Copy"), WindowIcons::Copy());
        case 3: return MakeButton (itemClear, MyGlobals.Translate ("Wnd/Output/Clear"), WindowIcons::Clear());
        default: return nullptr;
    }
}

juce::String Comp_Output::CopyAllLines()
{
    // One state of the queue: no line comes or goes during the copy.
    return MyGlobals.GetLogText();
}

void Comp_Output::OnToolbarButton (MyToolbarButton* button)
{
    if (button == nullptr)
        return;
    switch (button->getItemId())
    {
        case itemCopy: juce::SystemClipboard::copyTextToClipboard (CopyAllLines()); break;
        // The direct Update empties the view at once instead of at the next refresh.
        case itemClear: MyGlobals.LogClear(); Update(); break;
        // Pinning does not scroll by itself; the view moves to the end at the next change of the
        // queue.
        case itemPin: pinned = button->getToggleState(); break;
        default: break;
    }
}

juce::String Comp_Output::GetLineForCopy (int row) const
{
    juce::String line;
    MyGlobals.GetLogLine (row, line);
    return line.trim();
}

void Comp_Output::copyLineOfSelection()
{
    const int row = list.getSelectedRow();
    // With no row selected, the clipboard is set to an empty text and its former content is lost.
    juce::SystemClipboard::copyTextToClipboard (row >= 0 ? GetLineForCopy (row) : juce::String());
}

void Comp_Output::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;
    juce::PopupMenu menu;
    menu.addItem (copyLineItem, MyGlobals.Translate ("Wnd/Output/Copy Line"));
    // The menu is asynchronous and the window may be deleted while it is open; the pointer then
    // reads as null.
    juce::Component::SafePointer<Comp_Output> self (this);
    const auto at = e.getScreenPosition();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ at.x, at.y, 0, 0 })
                            .withMinimumWidth (0),
                        [self] (int result) {
                            // The selection and its line are read when the item is chosen, not
                            // when the menu opens, so lines logged in between can matter.
                            if (self != nullptr && result == copyLineItem)
                                self->copyLineOfSelection();
                        });
}

//==============================================================================
void Comp_Output::UpdateAppearance()
{
    Comp_WithToolbar::UpdateAppearance();
    const SettingsStruct& s = MySettings;
    // In the tab area the window takes the middle column's colours, elsewhere the main ones; the
    // text colour below follows the same choice.
    SetMainColour (juce::Colour (IsInTabArea() ? s.uiMidColorBack : s.uiColorMain));
    SetOutlineColour (juce::Colour (s.uiColorOutline));
    const juce::Colour text (IsInTabArea() ? s.uiMidColorText : s.uiColorText);
    SetTextColour (text);
    SetValueColour (text);
    // A transparent list lets the window's own background show through.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::textColourId, text);
    repaint();
}

void Comp_Output::ResizedContent (juce::Rectangle<int>& area)
{
    // In an area 3 wide the indent shrinks from 4 to 3 and the list gets width 0, not a negative
    // one.
    const int indent = juce::jmin (listIndent, area.getWidth());
    list.setBounds (area.getX() + indent, area.getY(), area.getWidth() - indent, area.getHeight());
}
