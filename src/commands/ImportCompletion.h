#pragma once

#include "commands/ImportOptions.h"

#include <memory>

class CommandStateSource;
struct SettingsStruct;

namespace Corvantix
{
class SignalCallback;
class ThreadHandler;
}

/** What happens when an import option dialog closes. On confirmation (the
    OK button, result 2) the chosen options become the new defaults in the
    settings record (the file is written at the next save) and, unless a
    controller is running a program, the toolpath is cleared, the loaded
    program closed and the converter started on its own worker with a copy of
    the options; its end arrives at the import signal. Cancel (1) and the
    window's close button (0) change nothing. In every case the record is
    freed before Complete returns. Message thread. */
class ImportCompletion
{
public:
    /** The six converters behind the dialogs. */
    enum class Converter { dxf, svg, hpgl, gerber, ncDrill, image };

    static constexpr int resultOk = 2;
    static constexpr int resultCancel = 1;
    static constexpr int resultClosed = 0;

    /** What the completion acts on besides the settings and the machine's state. */
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual void ClearToolpath() = 0;
        virtual void CloseProgram() = 0;
        /** Starts the converter's worker, which owns its copy of the options
            and reports through handler and done. */
        virtual void StartConverter (Converter converter, const ImportOptions& options,
                                     Corvantix::ThreadHandler& handler, Corvantix::SignalCallback& done) = 0;
    };

    /** The option record kind each converter's dialog edits. */
    static ImportOptions::Kind OptionsOf (Converter converter) noexcept;

    static void Complete (int result, std::unique_ptr<ImportOptions> record, Converter converter,
                          SettingsStruct& settings, CommandStateSource& machine, Host& host,
                          Corvantix::ThreadHandler& handler, Corvantix::SignalCallback& done);
};
