// MyLookAndFeel: the menu bar and popup menus, text editors, the file browser and
// file chooser header, and table headers.
#include "shell/look/MyLookAndFeel.h"

#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

namespace
{
// The popup font is the row height divided by this: rows of 28 give a font of 20.
constexpr float popupFontDivisor = 1.4f;
constexpr float menuBarFontScale = 0.75f;
constexpr int separatorWidth = 50;
constexpr int separatorHeight = 10;
// The test is strict, so a row of exactly 450 still shows just the name.
constexpr int fileRowDetailsWidth = 450;   // wider rows of files show size and date
// The icon area ends at x = 30, which leaves a gap of 2 before the name.
constexpr int fileRowTextX = 32;
constexpr float headerTitleFontHeight = 17.0f;
constexpr float headerTextFontHeight = 14.0f;

/** A colour of the file list, or of the look when the list is no component. */
juce::Colour fileListColour (juce::LookAndFeel& look, juce::DirectoryContentsDisplayComponent& list, int id)
{
    // The list interface does not derive from Component, so a cast finds out whether the object is
    // one. If so, colours set on that component itself win over those of the look.
    if (auto* component = dynamic_cast<juce::Component*> (&list))
        return component->findColour (id);
    return look.findColour (id);
}
}

//==============================================================================
int MyLookAndFeel::getDefaultMenuBarHeight() { return MySettings.uiMenuSize - 2; }

// Empty on purpose for the look: the bar gets no fill or border here, and drawMenuBarItem adds
// nothing but text.
void MyLookAndFeel::drawMenuBarBackground (juce::Graphics&, int, int, bool, juce::MenuBarComponent&) {}

int MyLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent& bar, int itemIndex, const juce::String& itemText)
{
    // The base class measures the title with getMenuBarFont, so a change to that font also changes
    // the item widths.
    return juce::LookAndFeel_V2::getMenuBarItemWidth (bar, itemIndex, itemText);
}

juce::Font MyLookAndFeel::getMenuBarFont (juce::MenuBarComponent& bar, int, const juce::String&)
{
    // Follows the actual height of the bar rather than the setting: a bar 24 pixels high gets a
    // font of 18. Item index and text play no part, so the titles in a bar share one size.
    return Corvantix::CreateUIFont ((float) bar.getHeight() * menuBarFontScale);
}

void MyLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                     const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                     juce::MenuBarComponent& bar)
{
    const juce::Colour c (MySettings.uiMenuColorTitleText);
    // Disabled is tested first, so a disabled bar stays at half strength under the mouse. The
    // title of an open menu keeps the full colour after the mouse has moved into the menu.
    if (! bar.isEnabled())
        g.setColour (c.withAlpha (0.5f));
    else if (isMenuOpen || isMouseOverItem)
        g.setColour (c);
    else
        g.setColour (c.withAlpha (0.8f));
    g.setFont (getMenuBarFont (bar, itemIndex, itemText));
    // The text box is shifted down by 1 pixel with its height unchanged. The last argument turns
    // off the ellipsis, so a title that is too long is cut.
    g.drawText (itemText, 0, 1, width, height, juce::Justification::centred, false);
}

void MyLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The fill must come first, since it covers the whole window and would hide the 1 pixel
    // outline.
    g.fillAll (juce::Colour (MySettings.uiMenuColorBack));
    g.setColour (juce::Colour (MySettings.uiColorOutline));
    g.drawRect (0, 0, width, height, 1);
}

void MyLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour*)
{
    // Replaces the text colour passed in by the menu, whose parameter is left unnamed, so a colour
    // given to a single item has no effect. The base class receives the address of this local,
    // which is valid for the duration of the call.
    const juce::Colour itemText (MySettings.uiMenuColorText);
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, &itemText);
}

void MyLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName)
{
    juce::LookAndFeel_V2::drawPopupMenuSectionHeader (g, area, sectionName);
}

juce::Font MyLookAndFeel::getPopupMenuFont()
{
    // Also used by getIdealPopupMenuItemSize to measure items, so the width of a menu follows this
    // font.
    return Corvantix::CreateUIFont ((float) MySettings.uiMenuSize / popupFontDivisor);
}

void MyLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

// Both results go out through the references, so each path must set both. The standard item height
// offered by the menu is ignored in favour of the setting.
void MyLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                               int& idealHeight)
{
    if (isSeparator)
    {
        // A separator has a fixed size and returns before any text is measured; the menu's other
        // items decide how wide it becomes.
        idealWidth = separatorWidth;
        idealHeight = separatorHeight;
        return;
    }
    idealHeight = MySettings.uiMenuSize;
    // Allows one row height on either side of the text for things such as the tick and the submenu
    // arrow. With a setting of 28, a text of 100 pixels gives 156.
    idealWidth = getPopupMenuFont().getStringWidth (text) + 2 * MySettings.uiMenuSize;
}

int MyLookAndFeel::getMenuWindowFlags() { return juce::LookAndFeel_V2::getMenuWindowFlags(); }

void MyLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    juce::LookAndFeel_V2::preparePopupMenuWindow (window);
}

juce::Component* MyLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return juce::LookAndFeel_V2::getParentComponentForMenuOptions (options);
}

bool MyLookAndFeel::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options& options)
{
    return juce::LookAndFeel_V2::shouldPopupMenuScaleWithTargetComponent (options);
}

int MyLookAndFeel::getPopupMenuBorderSize() { return juce::LookAndFeel_V2::getPopupMenuBorderSize(); }

//==============================================================================
void MyLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void MyLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only an editor the operator can type into shows the focus.
    if (editor.isEnabled() && ! editor.isReadOnly() && editor.hasKeyboardFocus (true))
    {
        // The focused outline is 2 pixels thick and drawn inwards, so the size of the editor does
        // not change when the focus moves.
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }
}

juce::CaretComponent* MyLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // Created with new and not kept here; ownership passes to the caller.
    return new juce::CaretComponent (keyFocusOwner);
}

//==============================================================================
juce::AttributedString MyLookAndFeel::createFileChooserHeaderText (const juce::String& title,
                                                                   const juce::String& instructions)
{
    const juce::Colour text (MySettings.uiColorText);
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    // Each append keeps its own font and colour for its stretch of text. The two line breaks
    // belong to the title's stretch, so the blank line before the instructions has the height of
    // the title font.
    s.append (title + "\n\n", Corvantix::CreateUIFontBold (headerTitleFontHeight), text);
    s.append (instructions, Corvantix::CreateUIFont (headerTextFontHeight), text);
    return s;
}

void MyLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                        const juce::String& filename, juce::Image* icon,
                                        const juce::String& fileSizeDescription,
                                        const juce::String& fileTimeDescription, bool isDirectory,
                                        bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& list)
{
    // Painted first, because it fills the whole row and would cover the icon and text. An
    // unselected row paints no background of its own.
    if (isItemSelected)
        g.fillAll (fileListColour (*this, list, juce::DirectoryContentsDisplayComponent::highlightColourId));

    const juce::Rectangle<float> iconArea (2.0f, 2.0f, 28.0f, (float) height - 4.0f);
    // Icons larger than the area shrink to fit, while smaller ones keep their size and are centred
    // instead of being blown up.
    const juce::RectanglePlacement placement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    // Images are drawn with the opacity of the current colour, so an opaque colour has to be set
    // before drawImage.
    g.setColour (juce::Colours::black);
    if (icon != nullptr && icon->isValid())
        g.drawImage (*icon, iconArea, placement);
    else if (auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin (g, iconArea, placement, 1.0f);

    // Kept in a variable because the size and date columns reuse it at a lower alpha.
    const auto text = fileListColour (*this, list, isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                                                 : juce::DirectoryContentsDisplayComponent::textColourId);
    g.setColour (text);
    g.setFont (Corvantix::CreateUIFont ((float) height * 0.7f));

    // Folders take the simple layout at any width, so their size and date texts are not shown.
    if (width > fileRowDetailsWidth && ! isDirectory)
    {
        // Columns start at fixed shares of the width. In a row of 500 the name runs from 32 to
        // 350, the size from 350 to 392 and the date from 400 to 492.
        const int sizeX = juce::roundToInt ((float) width * 0.7f);
        const int dateX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (filename, fileRowTextX, 0, sizeX - fileRowTextX, height, juce::Justification::centredLeft, 1);
        // Font and colour change only after the name has been drawn, so the details come out
        // smaller and paler than the name.
        g.setFont (Corvantix::CreateUIFont ((float) height * 0.5f));
        g.setColour (text.withAlpha (0.8f));
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - dateX - 8, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (filename, fileRowTextX, 0, width - fileRowTextX, height, juce::Justification::centredLeft, 1);
    }
}

// Places whichever parts exist, with 8 pixels free at the left and right. The order matters: the
// preview narrows w for the rest, and the list decides where the filename box goes.
void MyLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                juce::DirectoryContentsDisplayComponent* fileListComponent,
                                                juce::FilePreviewComponent* previewComp, juce::ComboBox* currentPathBox,
                                                juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    int w = browser.getWidth() - 16;
    if (previewComp != nullptr)
    {
        // Takes the right third over the full height. In a browser 600 wide w is 584, so the
        // preview spans 398 to 592, and w drops to 386. The list then ends at 394, 4 pixels before
        // the preview.
        previewComp->setBounds (8 + w - w / 3, 0, w / 3, browser.getHeight());
        w -= w / 3 + 4;
    }
    if (currentPathBox != nullptr)
        currentPathBox->setBounds (8, 4, w - 56, 22);
    if (goUpButton != nullptr)
        goUpButton->setBounds (w - 42, 4, 50, 22);

    // Used when there is no list component: the filename box then moves up to just below the path
    // row.
    int y = 30;
    // The cast gives null for a null pointer as well as for a list that is no component, so one
    // test covers both.
    if (auto* list = dynamic_cast<juce::Component*> (fileListComponent))
    {
        // The 60 pixels are 30 above for the path row and 30 below for the filename. In a browser
        // 400 high the list ends at 370 and the filename box runs from 374 to 396.
        list->setBounds (8, 30, w, browser.getHeight() - 60);
        y = list->getBottom() + 4;
    }
    if (filenameBox != nullptr)
        filenameBox->setBounds (58, y, w - 50, 22);
}

//==============================================================================
void MyLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    auto r = header.getLocalBounds();
    const auto outline = header.findColour (juce::TableHeaderComponent::outlineColourId);

    g.setColour (outline);
    // removeFromBottom also shortens r, so the background fill that follows leaves this line
    // untouched.
    g.fillRect (r.removeFromBottom (1));
    g.setColour (header.findColour (juce::TableHeaderComponent::backgroundColourId));
    g.fillRect (r);

    g.setColour (outline);
    // Counts and indexes visible columns only, since getColumnPosition expects an index among
    // those. Each divider is the last pixel column of its own header; with no columns the loop
    // does not run.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).removeFromRight (1));
}

void MyLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                           const juce::String& columnName, int, int width, int height,
                                           bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);
    // Pressed wins over hovered, and an idle column paints no fill, so the header background stays
    // visible.
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    // Keeps 4 pixels free on either side. A column narrower than 8 pixels gets width 0 rather than
    // a negative one.
    juce::Rectangle<int> area (4, 0, juce::jmax (0, width - 8), juce::jmax (0, height));

    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        juce::Path arrow;
        // With y growing downwards, the tip at -0.8 points up for a forward sort and the one at
        // 0.8 points down. Only the shape matters here, as the scaling below sets size and place.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        // Cuts the arrow's space off area itself, so the name drawn later cannot run into it. A
        // header 24 high gives up 12 pixels, of which 8 remain after the margin of 2 on each side.
        const auto arrowArea = area.removeFromRight (juce::jmin (height / 2, area.getWidth())).reduced (2).toFloat();
        // In a very narrow column the margins use up the whole space; the arrow is then left out
        // instead of being scaled to nothing.
        if (! arrowArea.isEmpty())
        {
            g.setColour (juce::Colour (0x99000000u));
            g.fillPath (arrow, arrow.getTransformToScaleToFit (arrowArea, true));
        }
    }

    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
    // The floor of 5 keeps the font size positive when the header is only a few pixels high or has
    // no height.
    g.setFont (Corvantix::CreateUIFontBold ((float) juce::jmax (height - 2, 5)));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}
