// The program's dialog windows on the X server: each opens transient for the
// window it was opened from (WM_TRANSIENT_FOR), so that a window manager keeps
// it above a full-screen main window, and draws with the program's look and
// feel.
#include "SettingsInputFixture.h"
#include "app/Layout_Main.h"
#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "windows/Comp_FindString.h"
#include "widgets/DlgCustomWindow.h"

using namespace SettingsInput;

namespace
{
class DialogOwnerInput : public SettingsDialogInput
{
protected:
    MainWindow& mainWindow() { return *shell->GetMainWindow(); }

    /** The dialog is shown, belongs to the main window and draws as it does. */
    void expectOwnedByTheMainWindow (juce::Component& dialog)
    {
        ASSERT_TRUE (pumpUntil ([&dialog] { return dialog.isShowing() && dialog.getPeer() != nullptr; }));
        EXPECT_NE (XDo::WindowId (mainWindow()), 0);
        EXPECT_EQ (XDo::TransientFor (dialog), XDo::WindowId (mainWindow())) << "WM_TRANSIENT_FOR of " << dialog.getName();
        EXPECT_EQ (&dialog.getLookAndFeel(), &mainWindow().getLookAndFeel()) << dialog.getName();
    }
};
} // namespace

TEST_F (DialogOwnerInput, TheSettingsDialogOpensAboveTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    expectOwnedByTheMainWindow (*settingsWindow());
    ASSERT_NO_FATAL_FAILURE (ok());
}

TEST_F (DialogOwnerInput, TheFindAndCustomDialogsOpenAboveTheMainWindow)
{
    ASSERT_TRUE (pumpUntil ([this] { return mainWindow().getPeer() != nullptr && mainWindow().getPeer()->isFocused(); }));

    bool closed = false;
    auto& listing = shell->GetMainForm()->GetLayout().GetRight().GetGCodeView();
    juce::Component::SafePointer<juce::DocumentWindow> find (Comp_FindString::Show (&listing, [&closed] { closed = true; }));
    ASSERT_NE (find, nullptr);
    expectOwnedByTheMainWindow (*find);
    dynamic_cast<MyDocumentWindow&> (*find).CloseWithResult (1);
    ASSERT_TRUE (pumpUntil ([&closed] { return closed; }));

    int result = -1;
    DlgCustomWindow custom (std::make_unique<Comp_DlgCustom> ("Custom"), [&result] (int r, const std::vector<double>&) { result = r; });
    ASSERT_NE (custom.GetWindow(), nullptr);
    expectOwnedByTheMainWindow (*custom.GetWindow());
    custom.Press (false);
    ASSERT_TRUE (pumpUntil ([&result] { return result == 1; }));
}
