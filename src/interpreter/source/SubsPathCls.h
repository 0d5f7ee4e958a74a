#pragma once

#include "core/WStringList.h"

#include <string>

namespace Interpreter
{

/** The ordered folders in which subroutine files are looked for, with the base
    folder against which entries beginning with "." are resolved.

    The program keeps one path for the whole system, rebuilt from the setting
    "gcodeSubprocedureFolders" whenever the settings are applied; each runner
    copies it into its registry before a run. Lookups only read the folders and
    open candidate files for reading; nothing here writes. No lock: an owner and
    the thread it hands a copy to never share one path. */
class SubsPathCls : public Corvantix::WStringList
{
public:
    SubsPathCls() = default;
    SubsPathCls (const SubsPathCls&) = default;
    SubsPathCls& operator= (const SubsPathCls&) = default;
    ~SubsPathCls() override = default;

    /** Empties the folders and the base folder. */
    void Clear() override;

    /** Replaces folders and base folder by another path's. */
    void CopyFrom (const SubsPathCls& other);

    /** A folder text that begins with "." is taken relative to the base folder
        (./Sub and .Sub give base/Sub); any other text is used unchanged. */
    std::wstring ResolveFolder (const std::wstring& folder) const;

    /** The first readable candidate of folder (when not empty) + "/" + name,
        then of each listed folder + "/" + name. path receives it, or empty. */
    bool FindFile (const std::wstring& fileName, const std::wstring& folder, std::wstring& path) const;

    /** The first readable file in a listed folder whose name begins with "o" and
        the number, ends with the extension and has no further digit right after
        the number (o1000.gcode and o1000-part.gcode, not o10001.gcode). */
    bool FindNumberedFile (int number, const std::wstring& extension, std::wstring& path) const;

    /** Rebuilds the path as the settings step does: base folder = the profile
        folder; each line of folderLines resolved against the profile folder
        (absolute lines stay, the empty line names the profile folder itself)
        and appended when it names an existing folder; the profile's "Scripts"
        folder last unless it is among them. */
    void BuildFromSettings (const std::wstring& profileFolder, const std::wstring& folderLines);

    /** The base folder for relative entries. */
    std::wstring BaseFolder;

private:
    static bool canOpen (const std::wstring& path);
};

} // namespace Interpreter
