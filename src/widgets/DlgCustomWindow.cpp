#include "widgets/DlgCustomWindow.h"

#include "settings/SettingsStruct.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"

namespace
{
/** The frame's top margin (Form_Comp). */
constexpr int formTopMargin = 5;
}

struct DlgCustomWindow::State
{
    juce::Component::SafePointer<MyDocumentWindow> window;
    Finished onFinished;
    bool reported = false;
};

DlgCustomWindow::DlgCustomWindow (std::unique_ptr<Comp_DlgCustom> d, Finished onFinished)
    : dialog (std::move (d)), state (std::make_shared<State>())
{
    state->onFinished = std::move (onFinished);
    dialog->FitToContent();
    auto* form = new Form_Comp (dialog.get(), false);
    auto* window = new MyDocumentWindow (form, true, false, false, false, form->getWidth(), form->getHeight(), true);
    window->setName (form->GetTitle());
    // The frame takes its margins off the content; the window grows by them so
    // that the dialog keeps the size its items asked for.
    const int margin = (int) ((float) MySettings.uiGap + MySettings.uiOutlineThick);
    const auto centre = window->getBounds().getCentre();
    window->setContentComponentSize (form->getWidth() + 2 * margin, form->getHeight() + formTopMargin + margin);
    window->setCentrePosition (centre);
    state->window = window;
    window->setVisible (true);
    form->InitWindow();

    // The callback runs after the window has deleted itself; the dialog lives
    // on with this object, so its result and values are still there.
    std::weak_ptr<State> weak = state;
    Comp_DlgCustom* shown = dialog.get();
    window->enterModalState (true, juce::ModalCallbackFunction::create ([weak, shown] (int)
    {
        auto s = weak.lock();
        if (s == nullptr || s->reported)
            return;
        s->reported = true;
        if (s->onFinished)
            s->onFinished (shown->GetResult(), ValuesOf (*shown));
    }));
    dialog->grabKeyboardFocus();
}

DlgCustomWindow::~DlgCustomWindow()
{
    if (dialog == nullptr)
        return;
    if (IsOpen())
        Press (false);
    if (! state->reported)
    {
        // The window's callback would come after the dialog is gone: report now.
        state->reported = true;
        if (state->onFinished)
            state->onFinished (dialog->GetResult() == Comp_DlgCustom::resultOpen ? Comp_WithButtons::resultCancel
                                                                                 : dialog->GetResult(),
                               ValuesOf (*dialog));
    }
    if (auto* w = state->window.getComponent())
        delete w;
}

bool DlgCustomWindow::IsOpen() const noexcept
{
    return state->window != nullptr;
}

MyDocumentWindow* DlgCustomWindow::GetWindow() const noexcept
{
    return state->window.getComponent();
}

void DlgCustomWindow::Press (bool ok)
{
    if (! IsOpen())
        return;
    dialog->buttonClicked (ok ? &dialog->GetOkButton() : &dialog->GetCancelButton());
}

std::vector<double> DlgCustomWindow::ValuesOf (const Comp_DlgCustom& d)
{
    std::vector<double> values;
    for (int i = 0; i < d.GetItemCount(); ++i)
        values.push_back (d.GetValue (i));
    return values;
}

std::unique_ptr<Comp_DlgCustom> DlgCustomWindow::ReleaseDialog()
{
    if (IsOpen() || dialog == nullptr)
        return nullptr;
    state->reported = true;
    return std::move (dialog);
}
