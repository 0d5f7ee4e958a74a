/*
 * Supplies the fonts, message boxes and call-out boxes of the look and feel and fills its colour
 * table from the settings. ApplyLookAndFeelColours is the entry point for a settings change: it
 * sets the table in three passes on the default look, swaps the skin image and clears the typeface
 * cache, after which getTypefaceForFont is asked again for each font. The font methods ask the
 * font factories at every call and keep nothing, so they follow a changed typeface name by
 * themselves.
 */
#include "shell/look/MyLookAndFeel.h"

#include "globals/MyGlobalsCls.h"
#include "import/image/PictureLoader.h"
#include "settings/SettingsText.h"
#include "shell/look/EmbeddedTypefaces.h"
#include "shell/look/Fonts.h"
#include "shell/x11/ModalBoxOwner.h"

namespace
{
constexpr float alertTitleFontHeight = 16.5f;
constexpr float alertMessageFontHeight = 15.0f;
constexpr float alertFontHeight = 12.0f;
constexpr float comboFontScale = 0.85f;
constexpr float comboFontMax = 15.0f;
constexpr float sliderPopupFontHeight = 15.0f;
constexpr int callOutBoxBorder = 20;
constexpr float callOutOutline = 2.5f;

// Alpha 0: a table entry set to this paints nothing and leaves what lies behind visible.
const juce::Colour clear (0x00000000u);
const juce::Colour black (0xff000000u);
const juce::Colour whiteSmoke (0xfff5f5f5u);

/** The colour-table entries that follow from the three main colours of the
    settings, in the order of the table they come from. */
void applyMainColours (juce::LookAndFeel& look, juce::Colour t, juce::Colour b, juce::Colour o)
{
    look.setColour (juce::CaretComponent::caretColourId, t);

    look.setColour (juce::Label::textColourId, t);
    look.setColour (juce::Label::backgroundColourId, clear);
    look.setColour (juce::Label::outlineColourId, clear);
    look.setColour (juce::Label::textWhenEditingColourId, t);
    look.setColour (juce::Label::backgroundWhenEditingColourId, clear);
    look.setColour (juce::Label::outlineWhenEditingColourId, clear);

    look.setColour (juce::TextEditor::textColourId, t);
    look.setColour (juce::TextEditor::backgroundColourId, b);
    look.setColour (juce::TextEditor::outlineColourId, o);
    look.setColour (juce::TextEditor::highlightedTextColourId, t);
    // contrasting lays white over a dark colour and black over a light one, so the selection
    // stands out in both kinds of theme. A dark grey of 32 per channel becomes about 65.
    look.setColour (juce::TextEditor::highlightColourId, b.contrasting (0.15f));
    look.setColour (juce::TextEditor::focusedOutlineColourId, o.contrasting (0.15f));
    look.setColour (juce::TextEditor::shadowColourId, clear);

    look.setColour (juce::ComboBox::textColourId, t);
    look.setColour (juce::ComboBox::backgroundColourId, b);
    look.setColour (juce::ComboBox::outlineColourId, o);
    look.setColour (juce::ComboBox::buttonColourId, t);
    look.setColour (juce::ComboBox::arrowColourId, t.contrasting (0.25f));
    look.setColour (juce::ComboBox::focusedOutlineColourId, o.contrasting (0.15f));

    look.setColour (juce::PopupMenu::textColourId, t);
    look.setColour (juce::PopupMenu::backgroundColourId, b);
    look.setColour (juce::PopupMenu::headerTextColourId, t);
    look.setColour (juce::PopupMenu::highlightedTextColourId, t);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, b);

    look.setColour (juce::ListBox::textColourId, t);
    look.setColour (juce::ListBox::backgroundColourId, b);
    look.setColour (juce::ListBox::outlineColourId, o);

    // Table headers are drawn inverted.
    look.setColour (juce::TableHeaderComponent::textColourId, b);
    look.setColour (juce::TableHeaderComponent::backgroundColourId, t);
    look.setColour (juce::TableHeaderComponent::outlineColourId, o);
    look.setColour (juce::TableHeaderComponent::highlightColourId, clear);

    look.setColour (juce::Slider::textBoxTextColourId, t);
    look.setColour (juce::Slider::textBoxHighlightColourId, t);
    look.setColour (juce::Slider::textBoxBackgroundColourId, b);
    look.setColour (juce::Slider::textBoxOutlineColourId, o);
    look.setColour (juce::Slider::backgroundColourId, b);
    look.setColour (juce::Slider::thumbColourId, t);
    look.setColour (juce::Slider::trackColourId, o);
    // These two are constants, opaque red and opaque yellow, whatever the three main colours are.
    look.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff0000u));
    look.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xffffff00u));
}

/** The entries that do not follow the settings' main colours. */
void applyFixedColours (juce::LookAndFeel& look, juce::Colour t, juce::Colour b, juce::Colour o)
{
    // Text buttons stay black on near-white in every theme. As whiteSmoke is bright, contrasting
    // darkens it for the "on" state, from 245 to 196 per channel.
    look.setColour (juce::TextButton::textColourOnId, black);
    look.setColour (juce::TextButton::textColourOffId, black);
    look.setColour (juce::TextButton::buttonColourId, whiteSmoke);
    look.setColour (juce::TextButton::buttonOnColourId, whiteSmoke.contrasting (0.2f));

    look.setColour (juce::ToggleButton::textColourId, black);
    look.setColour (juce::ToggleButton::tickColourId, black);
    look.setColour (juce::ToggleButton::tickDisabledColourId, black.withAlpha (0.5f));

    // From here on several entries take t, b and o again, so this pass too has to be repeated when
    // the main colours change.
    look.setColour (juce::ScrollBar::backgroundColourId, clear);
    look.setColour (juce::ScrollBar::thumbColourId, b);
    look.setColour (juce::ScrollBar::trackColourId, o);

    // The toolbar background has a setting of its own, read here directly and not passed in.
    look.setColour (juce::Toolbar::backgroundColourId, juce::Colour (MySettings.uiToolbarColorBack));
    look.setColour (juce::Toolbar::separatorColourId, o);

    // Message boxes are windows of the program like the others: a box drawn
    // inverted was the one light window of a dark theme.
    look.setColour (juce::AlertWindow::backgroundColourId, b);
    look.setColour (juce::AlertWindow::textColourId, t);
    look.setColour (juce::AlertWindow::outlineColourId, o);

    // The highlight is the text colour at a fifth of full alpha, faint enough for text in that
    // same colour to stay readable on it.
    look.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, t.withAlpha (0.2f));
    look.setColour (juce::DirectoryContentsDisplayComponent::textColourId, t);
    look.setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, t);
}

/** The file browser copies entries set earlier in the same pass, so it comes last. */
void applyFileBrowserColours (juce::LookAndFeel& look)
{
    // Run before the other two passes, these lines would copy the colours of the previous
    // settings, or the framework's defaults the first time. As it is, the path box gets the combo
    // box's colours and the file name box the text editor's.
    look.setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId,
                    look.findColour (juce::ComboBox::backgroundColourId));
    look.setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, look.findColour (juce::ComboBox::textColourId));
    look.setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, look.findColour (juce::ComboBox::arrowColourId));
    look.setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId,
                    look.findColour (juce::TextEditor::backgroundColourId));
    look.setColour (juce::FileBrowserComponent::filenameBoxTextColourId, look.findColour (juce::TextEditor::textColourId));
}

/** The skin image named by the setting, or an invalid image when the name is
    empty, the file does not exist or cannot be read. A relative name is taken
    from the working directory, which start-up sets to the program's folder. */
juce::Image loadSkinImage()
{
    // Trimmed first, so that a setting of nothing but spaces counts as no skin.
    const auto name = SettingsText::Get (MySettings.uiColorSkin).trim();
    if (name.isEmpty())
        return {};
    // getChildFile takes an absolute path as it stands, so the setting may hold either kind.
    // existsAsFile also turns down the name of a folder.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
    if (! file.existsAsFile())
        return {};
    return ImgMath::PictureLoader::Load (file);
}
}

// Sets no colours: the table holds those of LookAndFeel_V3 until ApplyLookAndFeelColours runs with
// this object as the default look.
MyLookAndFeel::MyLookAndFeel() = default;
MyLookAndFeel::~MyLookAndFeel() = default;

// Resolves in three steps: a default sans-serif name is replaced by the user-interface typeface's,
// the embedded families are tried, and the framework answers the rest. With "DejaVu Sans" as the
// user-interface typeface, a bold font without a name of its own thus ends on the embedded UiBold
// face.
juce::Typeface::Ptr MyLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Fonts that name no typeface of their own are on the user-interface face.
    auto named = font;
    // The default name is a placeholder, not a real family, so it has to be replaced before the
    // family search, which compares names. Only the copy is renamed; its height and style stay as
    // asked.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        const auto ui = MyGlobals.GetUIFontName();
        // An empty name, or the placeholder itself, leaves the font alone, and the framework then
        // picks the platform's sans-serif face.
        if (ui.isNotEmpty() && ui != juce::Font::getDefaultSansSerifFontName())
            named.setTypefaceName (ui);
    }
    if (auto face = EmbeddedTypefaces::FindForFont (named))
        return face;
    return juce::LookAndFeel_V3::getTypefaceForFont (named);
}

// Builds the box and binds its keys; the caller takes ownership of the returned object. The
// numbers given to addButton are the results the box reports: a lone button gives 0, and with two
// or three the last gives 0 and the others count from 1. Any other number of buttons leaves the
// box without one.
juce::AlertWindow* MyLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    // The framework's message boxes, with their buttons and keys as the
    // framework gives them, opened above the window they belong to.
    auto* box = new OwnedModalBox<juce::AlertWindow> (title, message, iconType, associatedComponent);
    // The owner is set before the box is returned, so it is known by the time the caller shows it.
    box->SetOwner (associatedComponent);
    if (numButtons == 1)
    {
        // Escape and Return both press the only button, so either key closes the box with 0.
        box->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
        return box;
    }
    // The shortcut is the first letter of the label in lower case, without modifiers: "Yes"
    // answers to y.
    const juce::KeyPress shortcut1 ((int) juce::CharacterFunctions::toLowerCase (button1[0]), 0, 0);
    juce::KeyPress shortcut2 ((int) juce::CharacterFunctions::toLowerCase (button2[0]), 0, 0);
    // With "Save" and "Skip" both would answer to s; the first button keeps the letter and the
    // second gets an empty key press, which matches no key.
    if (shortcut1 == shortcut2)
        shortcut2 = juce::KeyPress();
    if (numButtons == 2)
    {
        box->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), shortcut1);
        box->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), shortcut2);
    }
    else if (numButtons == 3)
    {
        // Return is bound to none of the three buttons here, unlike in the smaller boxes. The
        // third has Escape but no letter, so its label is not compared with the others.
        box->addButton (button1, 1, shortcut1);
        box->addButton (button2, 2, shortcut2);
        box->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    return box;
}

juce::Font MyLookAndFeel::getAlertWindowTitleFont()   { return Corvantix::CreateUIFontBold (alertTitleFontHeight); }
juce::Font MyLookAndFeel::getAlertWindowMessageFont() { return Corvantix::CreateUIFont (alertMessageFontHeight); }
juce::Font MyLookAndFeel::getAlertWindowFont()        { return Corvantix::CreateUIFont (alertFontHeight); }

juce::Font MyLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Grows with the box up to a limit: a box 16 high gets 13.6, one 24 high would get 20.4 and is
    // held at 15.
    return Corvantix::CreateUIFont (juce::jmin ((float) box.getHeight() * comboFontScale, comboFontMax));
}

// A label keeps the font set on it, height included; only its typeface may still be replaced, in
// getTypefaceForFont.
juce::Font MyLookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

juce::Font MyLookAndFeel::getSliderPopupFont (juce::Slider&) { return Corvantix::CreateUIFontBold (sliderPopupFontHeight); }

void MyLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    // The outline is stroked first and the fill laid over its inner half, so of the 2.5 pixels
    // 1.25 stay visible outside the shape. The background is forced opaque, since a translucent
    // one would let the covered half show through. The cached image is not used: the box is drawn
    // afresh each time.
    g.setColour (juce::Colour (MySettings.uiColorText));
    g.strokePath (path, juce::PathStrokeType (callOutOutline));
    g.setColour (juce::Colour (MySettings.uiColorBack).withAlpha (1.0f));
    g.fillPath (path);
}

int MyLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&) { return callOutBoxBorder; }

void ApplyLookAndFeelColours()
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    // With some other look as the default the colours are still set, but the skin steps are left
    // out, as only MyLookAndFeel holds a skin image.
    auto* mine = dynamic_cast<MyLookAndFeel*> (&look);
    // Lets go of the old skin before the new one is loaded, so that the look does not hold both at
    // once.
    if (mine != nullptr)
        mine->SetSkinImage ({});

    // Read once, so that both passes below work from the same three values.
    const juce::Colour t (MySettings.uiColorText);
    const juce::Colour b (MySettings.uiColorBack);
    const juce::Colour o (MySettings.uiColorOutline);
    applyMainColours (look, t, b, o);
    applyFixedColours (look, t, b, o);
    applyFileBrowserColours (look);

    // An invalid image from loadSkinImage is stored like any other, so an empty or wrong file name
    // leaves the windows without a skin and does not bring back the former one.
    if (mine != nullptr)
        mine->SetSkinImage (loadSkinImage());

    // The user-interface typeface may have changed with the settings or the
    // language: fonts looked up from now on find it afresh.
    juce::Typeface::clearTypefaceCache();
}
