// The framework's own cost of one idle window: a program that shows one empty
// document window of the main window's size and nothing else, for the idle
// benchmark to measure beside the window program (what the window program
// costs above this is its own). With "--text-editor" the window holds one
// empty text editor as well: the framework keeps a poll of the mouse position
// running for as long as any text editor exists.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class IdlePeerApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "IdlePeer"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        window = std::make_unique<juce::DocumentWindow> ("IdlePeer", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (false);
        if (commandLine.contains ("--text-editor"))
        {
            editor = std::make_unique<juce::TextEditor>();
            editor->setSize (300, 24);
            window->setContentNonOwned (editor.get(), false);
        }
        window->setBounds (256, 204, 768, 615);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        editor = nullptr;
    }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION (IdlePeerApplication)
