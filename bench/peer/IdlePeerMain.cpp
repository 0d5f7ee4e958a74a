// The framework's own cost of one idle window: a program that shows one empty
// document window of the main window's size and nothing else, for the idle
// benchmark to measure beside the window program (what the window program
// costs above this is its own).
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class IdlePeerApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "IdlePeer"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("IdlePeer", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (false);
        window->setBounds (256, 204, 768, 615);
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION (IdlePeerApplication)
