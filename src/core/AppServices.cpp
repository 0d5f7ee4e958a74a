/*
 * Keeps one process-wide atomic pointer to the services in use and falls back to a static
 * do-nothing object while it is null. The release store on installing pairs with the acquire load
 * on lookup, so a thread that sees the pointer also sees the object set up before it was
 * installed. The pointer owns nothing, and uninstalling does not withdraw references already
 * handed out.
 */
#include "core/AppServices.h"

#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Corvantix
{

namespace
{
    /** The services a process has before the application installs its own. */
    class DefaultAppServices final : public AppServices
    {
    public:
        void LogAppend (const juce::String&, bool) override {}
        void LogAddLine (const juce::String&, bool) override {}
        void LogClear() override {}
        juce::File GetProfileFolder() const override { return {}; }
        juce::String Translate (const juce::String& english) const override { return english; }
    };

    DefaultAppServices& DefaultServices() noexcept
    {
        // Built on first use, so calls made during static initialisation elsewhere find it ready.
        static DefaultAppServices services;
        return services;
    }

    std::atomic<AppServices*> installed { nullptr };
}

AppServices& GetAppServices() noexcept
{
    if (auto* services = installed.load (std::memory_order_acquire))
        return *services;
    return DefaultServices();
}

void SetAppServices (AppServices* services) noexcept
{
    // Putting back what GetAppServices gave while nothing was installed
    // leaves nothing installed.
    if (services == &DefaultServices())
        services = nullptr;
    installed.store (services, std::memory_order_release);
}

bool InstallAppServices (AppServices* services) noexcept
{
    AppServices* none = nullptr;
    // Succeeds only from null, so when two threads install different services at once, one gets
    // false.
    return installed.compare_exchange_strong (none, services, std::memory_order_acq_rel);
}

void UninstallAppServices (AppServices* services) noexcept
{
    // On a mismatch the exchange overwrites only the by-value parameter.
    installed.compare_exchange_strong (services, nullptr, std::memory_order_acq_rel);
}

OutlinePath AppServices::MakeTextOutline (const juce::String&, const juce::String&, double, bool, bool)
{
    return {};
}

void AppServices::LogAppendString (const std::string& utf8, bool endLine)
{
    LogAppend (StdToJuceString (utf8), endLine);
}

juce::String Translate (const juce::String& english)
{
    return GetAppServices().Translate (english);
}

} // namespace Corvantix
