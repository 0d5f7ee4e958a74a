#pragma once

namespace juce
{
class JUCEApplicationBase;
}

/** The application shell sits above this part; when it is built into the
    library it names its application object's factory here (at load time),
    and the library's start entries run that application. */
using ApplicationFactory = juce::JUCEApplicationBase* (*) ();

void SetApplicationFactory (ApplicationFactory factory) noexcept;
ApplicationFactory GetApplicationFactory() noexcept;
