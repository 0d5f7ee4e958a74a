/*
 * Carries the effects of applied settings to the 3D view, the main window and the user lists. Work
 * on components goes through the message thread: at once when the caller is already there,
 * otherwise posted, so a worker's call returns before the effect shows. Posted work holds copied
 * values and SafePointers, and does nothing when its component is gone by then. The two list
 * reloads run on the calling thread instead.
 */
#include "app/ShellSettingsApplyHost.h"

#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "globals/MyGlobalsCls.h"
#include "shell/look/MyLookAndFeel.h"
#include "view3d/Comp_OpenGL.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Fills the colours before asking for repaints, so that each desktop window is painted with the
// new ones.
void applyAndRepaint()
{
    ::ApplyLookAndFeelColours();
    // Components read the look's colours when they paint.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            window->repaint();
}
} // namespace

void ShellSettingsApplyHost::ApplyLookAndFeelColours()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        applyAndRepaint();
    else
        juce::MessageManager::callAsync (applyAndRepaint);
}

namespace
{
/** Runs f on the message thread: at once there, else posted (the view's
    timer and camera belong to the message thread). */
template <typename F>
void onMessageThread (F&& f)
{
    // A posted f runs after the caller has returned, so it must capture by value and never refer
    // to the caller's locals.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        f();
    else
        juce::MessageManager::callAsync (std::forward<F> (f));
}
} // namespace

void ShellSettingsApplyHost::StopViewTimer()
{
    juce::Component::SafePointer<Comp_OpenGL> v (view);
    onMessageThread ([v] {
        if (v != nullptr)
            v->StopTimer();
    });
}

void ShellSettingsApplyHost::StartViewTimer (int periodMs)
{
    juce::Component::SafePointer<Comp_OpenGL> v (view);
    onMessageThread ([v, periodMs] {
        if (v != nullptr)
            v->StartTimer (periodMs);
    });
}

void ShellSettingsApplyHost::ApplyView (const float rotation[3], const float scale[3], bool rebuild)
{
    juce::Component::SafePointer<Comp_OpenGL> v (view);
    // The arrays belong to the caller and may be gone when the lambda runs, so their numbers
    // travel by value: 0 to 2 rotation, 3 to 5 scale.
    const std::array<float, 6> values { rotation[0], rotation[1], rotation[2], scale[0], scale[1], scale[2] };
    onMessageThread ([v, values, rebuild] {
        if (v == nullptr)
            return;
        v->SetModelRotation (values[0], values[1], values[2]);
        v->SetModelScale (values[3], values[4], values[5]);
        // Rotation and scale are set before the rebuild; without one, the repaint below still
        // follows.
        if (rebuild)
            v->Recreate();
        v->RequestRepaint();
    });
}

void ShellSettingsApplyHost::SetMainWindow (MainWindow* window)
{
    const std::lock_guard<std::mutex> g (windowLock);
    mainWindow = window;
}

juce::Component::SafePointer<MainWindow> ShellSettingsApplyHost::getMainWindow() const
{
    const std::lock_guard<std::mutex> g (windowLock);
    return mainWindow;
}

void ShellSettingsApplyHost::ApplyTitleAndPanels (const juce::String& title)
{
    // The window pointer is copied under the lock here, on the calling thread, and tested for null
    // only when the lambda runs.
    onMessageThread ([w = getMainWindow(), title] {
        if (w == nullptr)
            return;
        w->setName (title);
        auto* form = dynamic_cast<MainForm*> (w->getContentComponent());
        if (form == nullptr)
            return;
        // The output tab comes first; then a program editor that was open
        // when these settings were kept comes back in the middle column.
        form->GetMidTab().CreateDefaultTabs();
        if (MySettings.uiMidUseForEdit != 0 && MySettings.displayEditVisible != 0 && ! form->IsEditorShown())
            form->ShowEditor();
    });
}

void ShellSettingsApplyHost::UpdateMainWindow()
{
    onMessageThread ([w = getMainWindow()] {
        if (w != nullptr)
            w->UpdateSettings();
    });
}

void ShellSettingsApplyHost::LoadUserCommands (const StopFlag&)
{
    // One atomic load serves both the test and the call, so a SetUserLists in between cannot turn
    // a tested pointer into null.
    if (auto* list = userCommands.load())
        list->Reload (MyGlobals.GetProfileFolder());
}

void ShellSettingsApplyHost::LoadUserGenerators (const StopFlag&)
{
    if (auto* list = userGenerators.load())
        list->Reload (MyGlobals.GetProfileFolder());
}
