// Every editable field of every settings page takes a click: a mouse click at
// the centre of the field, sent through the dialog window's peer so that the
// framework's own hit test picks the component, gives that field the keyboard
// focus. A label, an empty units text or a neighbour lying over the field
// takes the click instead and fails the walk, naming the page, the field and
// what was hit.
#include "DialogFixture.h"

#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsDialog.h"
#include "settingsdialog/SettingsPageList.h"
#include "widgets/MySlider.h"

#include <typeinfo>
#include <vector>

using namespace CorvantixTest;

namespace
{
/** A field the operator types into: a text editor that is not read-only, or
    a label that opens its editor on one click (the value box of a number
    input). */
bool isEditableField (juce::Component& c)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        return ! editor->isReadOnly();
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->isEditableOnSingleClick();
    return false;
}

/** The editable fields under root that are showing and enabled, in child order;
    the editors inside a field are the field's own and are not listed again. */
void collectFields (juce::Component& root, std::vector<juce::Component*>& fields)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isShowing() || ! child->isEnabled())
            continue;
        if (isEditableField (*child) && child->getWidth() > 0 && child->getHeight() > 0)
        {
            fields.push_back (child);
            continue;
        }
        collectFields (*child, fields);
    }
}

juce::String describe (const juce::Component* c)
{
    if (c == nullptr)
        return "nothing";
    juce::String text = typeid (*c).name();
    if (c->getName().isNotEmpty())
        text << " \"" << c->getName() << "\"";
    if (auto* label = dynamic_cast<const juce::Label*> (c))
        text << " showing \"" << label->getText() << "\"";
    text << " at " << c->getBounds().toString();
    if (auto* parent = c->getParentComponent())
        text << " in " << typeid (*parent).name() << " \"" << parent->getName() << "\"";
    return text;
}

class SettingsFieldClickTest : public SettingsDialogTest
{
protected:
    /** Scrolls the page so that the field's centre is in view and answers
        that centre in the window's coordinates. */
    juce::Point<float> bringIntoView (juce::Component& field)
    {
        auto& form = *dialog->GetForm();
        auto& viewport = form.GetViewport();
        auto& page = *form.GetCurrentPage();
        const auto inPage = page.getLocalArea (&field, field.getLocalBounds());
        viewport.setViewPosition (0, juce::jmax (0, inPage.getCentreY() - viewport.getViewHeight() / 2));
        auto& window = *dialog->GetWindow();
        return window.getLocalPoint (&field, field.getLocalBounds().getCentre()).toFloat();
    }

    /** A left click at pos in the window, through its peer: move, press, release. */
    void click (juce::Component& window, juce::Point<float> pos)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // Far apart in time, so that two clicks never count as a double click.
        clickTime += 2000;
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressure = juce::MouseInputSource::defaultPressure;
        peer->handleMouseEvent (source, pos, juce::ModifierKeys(), pressure, 0.0f, clickTime);
        peer->handleMouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, pressure, 0.0f, clickTime + 10);
        peer->handleMouseEvent (source, pos, juce::ModifierKeys(), pressure, 0.0f, clickTime + 20);
    }

    /** Brings the window to the front, unless it holds the keyboard focus
        already, and waits until it does. */
    /** The tests of other processes share the X server and may take its
        focus again while this window asks for it: it asks a few times. */
    static bool focusWindow (juce::Component& window)
    {
        if (! pumpUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }))
            return false;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (window.getPeer()->isFocused())
                return true;
            window.toFront (true);
            if (pumpUntil ([&window] { return window.getPeer()->isFocused(); }, 2000))
                return true;
        }
        return false;
    }

    /** Clicks at pos and answers whether the field then holds the focus. The
        tests of other processes share the X server and may take its focus
        from this window; a click made while the window had lost it proves
        nothing and is made again. A click that the window took and gave to
        another component counts at once. */
    bool clickFocuses (juce::Component& window, juce::Component::SafePointer<juce::Component>& field, juce::Point<float> pos)
    {
        for (int attempt = 0; attempt < 3 && field != nullptr; ++attempt)
        {
            if (! focusWindow (window))
                continue;
            click (window, pos);
            if (pumpUntil ([&field] { return field == nullptr || field->hasKeyboardFocus (true); }, 2000))
                return field != nullptr;
            if (window.getPeer()->isFocused())
                return false;
        }
        return false;
    }

    /** False when a scrolling list or box inside the page clips the field's
        centre away: a table shows its rows in its own viewport, and the rows
        past its end are the spare components it reuses when it scrolls. */
    bool centreInView (juce::Component& field)
    {
        auto* pageViewport = &dialog->GetForm()->GetViewport();
        for (auto* c = field.getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (auto* viewport = dynamic_cast<juce::Viewport*> (c); viewport != nullptr && viewport != pageViewport)
                if (! viewport->getLocalBounds().contains (viewport->getLocalPoint (&field, field.getLocalBounds().getCentre())))
                    return false;
        return true;
    }

    juce::int64 clickTime = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (SettingsFieldClickTest, AClickAtTheCentreOfEveryEditableFieldOfEveryPageFocusesThatField)
{
    open();
    auto& window = *dialog->GetWindow();
    ASSERT_TRUE (focusWindow (window)) << "the dialog window never got the keyboard focus";

    const auto& list = SettingsPageList::getPageList();
    ASSERT_GT (list.size(), 40);
    int walked = 0;
    for (int row = 0; row < list.size(); ++row)
    {
        const juce::String title = list[row]->titlePath;
        SCOPED_TRACE (title);
        auto& page = show (title.toRawUTF8());
        std::vector<juce::Component*> fields;
        collectFields (page, fields);
        for (size_t i = 0; i < fields.size(); ++i)
        {
            juce::Component::SafePointer<juce::Component> field (fields[i]);
            const auto at = bringIntoView (*field);
            if (! centreInView (*field))
                continue;
            auto* hit = window.getComponentAt (at.roundToInt());
            const bool focused = clickFocuses (window, field, at);
            ASSERT_NE (field.getComponent(), nullptr) << "field " << i << " went away on its click";
            EXPECT_TRUE (focused) << "field " << i << ": " << describe (field) << "\n    the click at "
                                  << at.toString() << " hit " << describe (hit) << "\n    and the focus is on "
                                  << describe (juce::Component::getCurrentlyFocusedComponent());
            ++walked;
        }
        // Leave no editor open on the page about to go.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->giveAwayKeyboardFocus();
    }
    EXPECT_GT (walked, 200) << "the walk found too few fields to be the whole dialog";
    dialog->GetForm()->PressCancel();
    EXPECT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
}

namespace
{
/** Two fields on one row, the left one added last: its units text, 100 px
    wide, reaches over the middle of the narrow field to its right. */
class UnitsOverFieldPage : public Form_SettingsBase
{
public:
    explicit UnitsOverFieldPage (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Overlap")
    {
        AddRows ({
            SettingsRow::Slider ("", "fsSpindleMax").Range (0, 100000, 1, 1, 100).Width (80).OffsetX (180).Id ("right"),
            SettingsRow::Slider ("", "fsSpindleMin").Range (0, 100000, 1, 1, 100).Units ("mm").Width (150)
                .OnPreviousRow().Id ("left"),
        });
    }
};
} // namespace

TEST_F (SettingsFieldClickTest, AUnitsTextThatReachesOverAFieldLeavesTheFieldClickable)
{
    // The form without its modal window, which would keep clicks from any other.
    auto copy = std::make_unique<SettingsStruct> (*host->live);
    Form_Settings form (copy.get(), *host);
    juce::Component window;
    UnitsOverFieldPage page (&form);
    window.setSize (600, 200);
    page.setSize (600, 200);
    page.UpdateLayout();
    window.addAndMakeVisible (page);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (focusWindow (window));

    auto* right = dynamic_cast<MySlider*> (page.FindWidget ("right"));
    auto* left = dynamic_cast<MySlider*> (page.FindWidget ("left"));
    ASSERT_NE (right, nullptr);
    ASSERT_NE (left, nullptr);
    auto& field = *right->GetTextBox();
    auto& units = left->GetUnitsLabel();
    const auto at = window.getLocalPoint (&field, field.getLocalBounds().getCentre());
    ASSERT_EQ (units.getText(), "mm");
    ASSERT_TRUE (window.getLocalArea (&units, units.getLocalBounds()).contains (at)) << "the fixture lost its overlap";

    juce::Component::SafePointer<juce::Component> target (&field);
    EXPECT_TRUE (clickFocuses (window, target, at.toFloat())) << "the click went to " << describe (window.getComponentAt (at));
    window.removeFromDesktop();
}
