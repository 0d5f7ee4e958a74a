// The modal state's named system parameters: registration, the host
// information, and the parameter file. Read by id and write by id are
// generated from NamedParams.tsv.
#include "interpreter/state/ModalStateCls.h"

#include "interpreter/state/HostInfoCls.h"
#include "interpreter/state/NamedParamRegistry.h"
#include "interpreter/state/ParametersFileCls.h"
#include "interpreter/state/TableFileCls.h"

namespace Interpreter
{

void ModalStateCls::RegisterSystemParameters()
{
    parameters.SetLookup (this, this);

    const NamedParamRow* rows = NamedParamRegistry::GetRows();
    for (int k = 0, n = NamedParamRegistry::GetCount(); k < n; ++k)
        parameters.Register (rows[k].name, rows[k].id, rows[k].unitType);

    // The start range and the subroutine result are plain values the engine and
    // the flow code set; every registration starts them afresh.
    const auto setPlain = [this] (const char* name, double value)
    {
        parameters.SetValue (name, true, true, value, -1, 1, Corvantix::NameValueCls::unitNone, 0);
    };
    setPlain ("_start_firstline", 0.0);
    setPlain ("_start_lastline", 0.0);
    setPlain ("_start_loops", 0.0);
    setPlain ("_return", notANumber);
}

const HostInfoCls& ModalStateCls::GetHostInfo() const noexcept
{
    return hostInfo != nullptr ? *hostInfo : HostInfoCls::Defaults();
}

int ModalStateCls::LoadParameters (const std::wstring& path)
{
    parametersPath = path;

    FILE* file = TableFileCls::OpenForReading (path);
    if (file == nullptr)
        return -1;

    std::string text;
    if (! TableFileCls::ReadLimited (file, text))
    {
        // Not a parameters file of ours: it is neither read nor written over.
        TableFileCls::LogTooLarge ("Parameters file " + TableFileCls::PathText (path));
        parametersPath.clear();
        return -1;
    }
    ParametersFileCls::Apply (text, parameters);
    return 0;
}

bool ModalStateCls::SaveParameters()
{
    if (! HasParametersFile())
        return true;

    std::string errorText;
    if (TableFileCls::WriteReplacing (parametersPath, ParametersFileCls::Format (parameters), errorText))
        return true;

    TableFileCls::LogAttention ("Parameters file can not be written: " + TableFileCls::PathText (parametersPath)
                                + " (" + errorText + ")");
    return false;
}

} // namespace Interpreter
