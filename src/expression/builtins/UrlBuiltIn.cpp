// The "url" built-in: a GET request whose body becomes the result text or a
// file in the profile folder.
#include "expression/builtins/BuiltInTable.h"

#include "core/TextEncoding.h"
#include "core/AppServices.h"
#include "core/ProfileFileName.h"
#include "core/ReplacingFileWriter.h"
#include "expression/PreviewRun.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Corvantix::ExpressionUtils
{
namespace
{
constexpr int maxRedirects = 5;
constexpr int fileBufferBytes = 16384;
constexpr size_t memoryStartBytes = 256;

void logUrlProblem (const std::string& text)
{
    GetAppServices().LogAddLine (Corvantix::ExternalUtf8ToJuceString (text), true);
}

/** Only web addresses: "url" makes a GET request, and a local file or another
    scheme must not be read into a program's texts by the back door. */
bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return scheme == "http" || scheme == "https";
}

std::unique_ptr<juce::InputStream> openGet (const juce::URL& address)
{
    juce::StringPairArray headers;
    int status = 0;
    // Headers and status are asked for, as the framework then waits for the
    // response before it hands the stream; neither is used.
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (0)
                             .withNumRedirectsToFollow (maxRedirects)
                             .withResponseHeaders (&headers)
                             .withStatusCode (&status);
    return address.createInputStream (options);
}

double toResultText (juce::InputStream& body, std::string& resultText)
{
    juce::MemoryOutputStream memory (memoryStartBytes);
    memory.writeFromInputStream (body, -1);
    resultText.assign (static_cast<const char*> (memory.getData()), memory.getDataSize());
    return double (memory.getDataSize());
}

/** Written beside the target and renamed over it, so a broken download
    leaves the file that was there; 0 when it could not be written. */
double toFile (juce::InputStream& body, const juce::File& target)
{
    Corvantix::ReplacingFileWriter writer (target.getFullPathName().toWideCharPointer());
    juce::HeapBlock<char> buffer (fileBufferBytes);
    bool written = writer.IsOpen();
    while (written && ! body.isExhausted())
    {
        const int got = body.read (buffer.get(), fileBufferBytes);
        if (got <= 0)
            break;
        written = writer.Write (buffer.get(), size_t (got));
    }
    if (! written || ! writer.Commit())
    {
        logUrlProblem ("url: '" + target.getFileName().toStdString() + "' cannot be written: " + writer.GetErrorText());
        return 0.0;
    }
    return double (target.getSize());
}

/** An address that cannot be opened gives 0 with an empty result text, and
    the program goes on. */
double fnUrl (BuiltInCall& call)
{
    // A preview makes no request: it runs at every load and reload of a
    // file, and may be cancelled at any moment (see PreviewRunMark).
    if (PreviewRunMark::InPreview())
        return 0.0;
    const juce::URL address (Corvantix::ExternalUtf8ToJuceString (call.Text (0)));
    if (! isWebAddress (address))
    {
        logUrlProblem ("url: only http and https addresses can be read");
        return 0.0;
    }

    juce::File target;
    if (call.Count() == 2)
    {
        std::string message;
        if (! Corvantix::ProfileFileName::ResolveInAppProfile (call.Text (1), target, message))
        {
            logUrlProblem ("url: " + message);
            return 0.0;
        }
        if (target.isDirectory())
            return 0.0;
    }

    const auto body = openGet (address);
    if (body == nullptr)
        return 0.0;
    return call.Count() == 1 ? toResultText (*body, call.resultText) : toFile (*body, target);
}

// name, min, max, kinds, further kind, empties result text, own checks, function
constexpr BuiltInRow rows[] = {
    { "url", 1, 2, "SS", '*', true, false, fnUrl },
};
}

BuiltInGroup GetUrlBuiltIns()
{
    return { rows, sizeof (rows) / sizeof (rows[0]) };
}
}
