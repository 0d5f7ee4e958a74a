#pragma once

#include "commands/CommandArgsStruct.h"
#include "globals/UIState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class CommandsCls;

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

/** A toolbar button whose toggled and enabled states follow a command (or
    its own up/down and enable expressions) and which carries the argument
    its click passes on; what a click does is its listener's business. It
    shows the toggled drawable while toggled (when there is one), else the
    normal drawable, half transparent while disabled. Message thread. */
class MyToolbarButton : public juce::ToolbarItemComponent,
                        public UIState
{
public:
    /** Takes both drawables (toggled may be null). */
    MyToolbarButton (int itemId, const juce::String& label, std::unique_ptr<juce::Drawable> normal,
                     std::unique_ptr<juce::Drawable> toggled);
    ~MyToolbarButton() override;

    // The command states and expressions it refreshes from; both default to none.
    void SetCommandTable (const CommandsCls* table) noexcept { commands = table; }
    void SetEvaluator (Corvantix::ExpressionUtils::Evaluator* e) noexcept { evaluator = e; }

    /** Toggled and enabled state from the expressions or the command. */
    void RefreshUI() override;

    /** The argument parsed from the value text, or null when it gives none. */
    virtual CommandArgsStruct* GetArgs();
    /** Sets the value text and forgets the parsed argument. */
    virtual void SetValue (const juce::String& text);

    uint32_t GetItemId() const noexcept { return (uint32_t) getItemId(); }
    int GetAction() const noexcept { return action; }
    void SetAction (int a) noexcept { action = a; }
    const std::string& GetScript() const noexcept { return script; }
    void SetScript (const std::string& s) { script = s; }
    int GetSize() const noexcept { return size; }
    void SetSize (int s) noexcept { size = s; }
    const std::string& GetUpDown() const noexcept { return upDown; }
    void SetUpDown (const std::string& e) { upDown = e; }
    const std::string& GetEnable() const noexcept { return enable; }
    void SetEnable (const std::string& e) { enable = e; }
    const std::string& GetVal() const noexcept { return value; }
    const std::string& GetParam() const noexcept { return param; }
    void SetParam (const std::string& p) { param = p; }

    /** The value-text grammar: "[i;v]", "[i;v;w]", "str:", "int:", "dbl:",
        "expr:" or a plain number; false (and type 0) when it gives no
        argument. Expressions run in evaluator (none: they fail). */
    static bool ParseArgs (const std::string& text, Corvantix::ExpressionUtils::Evaluator* evaluator,
                           CommandArgsStruct& args);

    // juce::ToolbarItemComponent
    bool getToolbarItemSizes (int toolbarThickness, bool isToolbarVertical, int& preferredSize, int& minSize,
                              int& maxSize) override;
    void paintButtonArea (juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDown) override;
    void contentAreaChanged (const juce::Rectangle<int>&) override;
    void resized() override;
    void enablementChanged() override;
    void buttonStateChanged() override;

protected:
    CommandArgsStruct args;
    std::string value;

private:
    /** The truth of an expression, or false with the failure logged and the expression dropped. */
    bool evaluate (std::string& expression, const char* what, bool& truth);
    void updateDrawable();

    int action = 0;
    std::string script;
    int size = 0;
    std::string upDown, enable, param;
    std::unique_ptr<juce::Drawable> normalImage, toggledImage;
    juce::Drawable* current = nullptr;
    const CommandsCls* commands = nullptr;
    Corvantix::ExpressionUtils::Evaluator* evaluator = nullptr;
};
