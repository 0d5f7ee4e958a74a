/*
 * Turns a confirmed import dialog into new default settings and, when no controller is running,
 * into a started converter.
 */
#include "commands/ImportCompletion.h"

#include "commands/CommandStateRules.h"

ImportOptions::Kind ImportCompletion::OptionsOf (Converter c) noexcept
{
    switch (c)
    {
        case Converter::gerber: return ImportOptions::Kind::gerber;
        case Converter::ncDrill: return ImportOptions::Kind::ncDrill;
        case Converter::image: return ImportOptions::Kind::image;
        // The three drawing formats share the CAD options, so they leave the switch for the common
        // return.
        case Converter::dxf:
        case Converter::svg:
        case Converter::hpgl: break;
    }
    return ImportOptions::Kind::cad;
}

void ImportCompletion::Complete (int result, std::unique_ptr<ImportOptions> record, Converter converter,
                                 SettingsStruct& settings, CommandStateSource& machine, Host& host,
                                 Corvantix::ThreadHandler& handler, Corvantix::SignalCallback& done)
{
    // A missing record counts as a cancel, even with the OK result.
    if (record == nullptr || result != resultOk)
        return;
    record->StoreInto (settings);
    // The new defaults stay; a running program is not disturbed.
    if (IsControllerRunning (machine))
        return;
    // Old toolpath and program go first, so the converter starts with neither left over.
    host.ClearToolpath();
    host.CloseProgram();
    host.StartConverter (converter, *record, handler, done);
}
