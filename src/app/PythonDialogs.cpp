#include "app/PythonDialogs.h"

#include "commands/FileKinds.h"
#include "handlers/FileChooserCls.h"

#include "import/image/PictureLoader.h"
#include "widgets/Comp_DlgCustom.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "widgets/DlgCustomWindow.h"

#include <cmath>
#include <limits>

namespace
{
/** How often a waiting caller looks whether shut-down has begun, ms. */
constexpr int waitSliceMs = 50;
}

/** A dialog a script made: built while hidden, shown by a window, kept after it closed. */
struct PythonDialogs::Record
{
    std::unique_ptr<Comp_DlgCustom> dialog;
    std::unique_ptr<DlgCustomWindow> window;
    juce::WaitableEvent closed { true };

    Comp_DlgCustom* Dialog() { return dialog != nullptr ? dialog.get() : window != nullptr ? &window->GetDialog() : nullptr; }
};

struct PythonDialogs::Call
{
    std::function<void()> work;
    juce::WaitableEvent done { true };
};

PythonDialogs::PythonDialogs() = default;

PythonDialogs::~PythonDialogs()
{
    Shutdown();
}

bool PythonDialogs::runOnMessageThread (std::function<void()> work)
{
    if (closing.load())
        return false;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return false;
    if (mm->isThisTheMessageThread())
    {
        work();
        return true;
    }
    auto call = std::make_shared<Call>();
    call->work = std::move (work);
    if (! juce::MessageManager::callAsync ([call] {
            call->work();
            call->done.signal();
        }))
        return false;
    // An operator's dialog takes as long as the operator: the wait has no
    // limit of its own, only the end of the application.
    while (! call->done.wait (waitSliceMs))
        if (closing.load())
            return false;
    return true;
}

bool PythonDialogs::waitForOperator (juce::WaitableEvent& answered, juce::Component* modal)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        // Nobody else can answer here: the message loop runs nested, first the
        // window's own modal loop, then until its report has come.
        if (modal != nullptr && modal->isCurrentlyModal (false))
            modal->runModalLoop();
        while (! answered.wait (0))
            if (closing.load() || ! mm->runDispatchLoopUntil (waitSliceMs))
                return false;
        return true;
    }
    while (! answered.wait (waitSliceMs))
        if (closing.load())
            return false;
    return true;
}

std::shared_ptr<PythonDialogs::Record> PythonDialogs::find (std::uintptr_t handle)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = dialogs.find (handle);
    return it != dialogs.end() ? it->second : nullptr;
}

bool PythonDialogs::IsDialog (std::uintptr_t handle)
{
    return handle != 0 && find (handle) != nullptr;
}

std::uintptr_t PythonDialogs::NewDialog (const juce::String& title, int options, int width, int height)
{
    auto record = std::make_shared<Record>();
    record->closed.signal();
    if (! runOnMessageThread ([&record, title, options, width, height] {
            record->dialog = std::make_unique<Comp_DlgCustom> (title, options, width, height, 0, 0);
        }))
        return 0;
    const auto handle = reinterpret_cast<std::uintptr_t> (record.get());
    std::lock_guard<std::mutex> guard (lock);
    dialogs[handle] = record;
    return handle;
}

void PythonDialogs::AddLabel (std::uintptr_t handle, const juce::String& text, int x, int y, int width, int height,
                              std::uint32_t colour)
{
    const auto r = find (handle);
    if (r != nullptr)
        runOnMessageThread ([r, text, x, y, width, height, colour] {
            if (auto* d = r->Dialog())
                d->AddLabel (text, x, y, width, height, colour);
        });
}

void PythonDialogs::AddCheckbox (std::uintptr_t handle, const juce::String& caption, int value, int x, int y,
                                 int width, std::uint32_t colour)
{
    const auto r = find (handle);
    if (r != nullptr)
        runOnMessageThread ([r, caption, value, x, y, width, colour] {
            if (auto* d = r->Dialog())
                d->AddCheckbox (caption, {}, value, x, y, width, 0, colour);
        });
}

void PythonDialogs::AddInput (std::uintptr_t handle, const juce::String& caption, double value, double minimum,
                              double maximum, int decimals, int x, int y, int width, int height, std::uint32_t colour)
{
    const auto r = find (handle);
    if (r != nullptr)
        runOnMessageThread ([=] {
            if (auto* d = r->Dialog())
                d->AddInput (caption, decimals, x, value, minimum, maximum, y, width, height, colour);
        });
}

void PythonDialogs::AddImage (std::uintptr_t handle, const juce::File& file, const juce::String& name, int x, int y,
                              int width, int height)
{
    const auto r = find (handle);
    if (r == nullptr)
        return;
    // Read on the caller's thread; a file that is not an image gives an empty one.
    const juce::Image image = ImgMath::PictureLoader::Load (file);
    runOnMessageThread ([=] {
        if (auto* d = r->Dialog())
            d->AddImage (image, name, x, y, width, height);
    });
}

bool PythonDialogs::Show (std::uintptr_t handle)
{
    const auto r = find (handle);
    if (r == nullptr)
        return false;
    r->closed.reset();
    const bool shown = runOnMessageThread ([r] {
        if (r->window != nullptr)
            r->dialog = r->window->ReleaseDialog();
        r->window.reset();
        if (r->dialog == nullptr)
        {
            r->closed.signal();
            return;
        }
        // The record owns the window, so it outlives the window's report.
        Record* raw = r.get();
        r->window = std::make_unique<DlgCustomWindow> (std::move (r->dialog),
                                                       [raw] (int, const std::vector<double>&) { raw->closed.signal(); });
    });
    if (! shown)
        return false;
    juce::Component* window = nullptr;
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        window = r->window != nullptr ? static_cast<juce::Component*> (r->window->GetWindow()) : nullptr;
    if (! waitForOperator (r->closed, window))
        return false;
    int result = 0;
    runOnMessageThread ([r, &result] {
        if (auto* d = r->Dialog())
            result = d->GetResult();
    });
    return result == Comp_WithButtons::resultOk;
}

double PythonDialogs::GetValue (std::uintptr_t handle, int index)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    const auto r = find (handle);
    if (r != nullptr)
        runOnMessageThread ([r, index, &value] {
            if (auto* d = r->Dialog())
                value = d->GetValue (index);
        });
    return value;
}

void PythonDialogs::Close (std::uintptr_t handle)
{
    std::shared_ptr<Record> record;
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto it = dialogs.find (handle);
        if (it == dialogs.end())
            return;
        record = it->second;
        dialogs.erase (it);
    }
    // Components go on the message thread; the record goes with the last reference.
    runOnMessageThread ([record] {
        record->window.reset();
        record->dialog.reset();
    });
}

bool PythonDialogs::PressOpenDialog (bool ok)
{
    std::lock_guard<std::mutex> guard (lock);
    for (auto& [handle, r] : dialogs)
        if (r->window != nullptr && r->window->IsOpen())
        {
            r->window->Press (ok);
            return true;
        }
    return false;
}

bool PythonDialogs::HasOpenDialog()
{
    std::lock_guard<std::mutex> guard (lock);
    for (auto& entry : dialogs)
        if (entry.second->window != nullptr && entry.second->window->IsOpen())
            return true;
    return false;
}

juce::String PythonDialogs::BrowseForFile (const juce::String& fileName)
{
    // The kind of files the text names as a file name, by its extension
    // (".py" Python scripts); an extension of no kind of its own lists its files.
    const auto extension = juce::File::createFileWithoutCheckingPath (fileName).getFileExtension();
    const int kind = FileKinds::GetFileKind (extension);
    // Shared with the message thread: a wait ended by shut-down leaves the chooser there.
    auto path = std::make_shared<juce::String>();
    if (! runOnMessageThread ([this, path, kind, extension] {
            if (chooser == nullptr || closing.load())
                return;
            juce::String defaultExtension;
            juce::String filter = extension.isEmpty() ? juce::String() : "Files|*" + extension;
            *path = chooser->BrowseForFileToOpen (kind, {}, defaultExtension, filter);
        }))
        return {};
    return *path;
}

void PythonDialogs::Shutdown()
{
    if (closing.exchange (true))
        return;
    std::map<std::uintptr_t, std::shared_ptr<Record>> all;
    {
        std::lock_guard<std::mutex> guard (lock);
        all.swap (dialogs);
    }
    chooser = nullptr;
    // Closing a window reports Cancel and wakes a script waiting in Show.
    for (auto& entry : all)
    {
        entry.second->window.reset();
        entry.second->dialog.reset();
        entry.second->closed.signal();
    }
}
