#pragma once

#include "interpreter/source/SubsPathCls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Interpreter
{

class LineListCls;

/** The subroutine registry of one interpreter runner: a map from a lower-case
    subroutine name to an entry that says what the name stands for (a label or
    a sub of the main program, a local sub of a called file, a file or a
    generated text with its own lines, or a name known to have no file) and,
    where the entry has text of its own, owns it.

    It also finds subroutine files along its search path, loads them and keeps
    them, so that a file is read at most once per registry lifetime. The line
    parser calls it on every call and on every M code that may be a user
    M-code. No lock: a registry belongs to its runner's thread. */
class SubsCls
{
public:
    /** Kinds of entries. */
    enum Kind : int32_t
    {
        kindMissing = 0,    ///< looked for, no file: further searches are skipped
        kindEmpty = 1,      ///< a file was found but held at most one byte or failed to load
        kindProgramSub = 2, ///< O-word sub of the main program; StartLine is its line
        kindLocalSub = 3,   ///< sub defined inside a called file; Lines borrowed
        kindLabel = 4,      ///< O-word label line of the main program
        kindText = 5        ///< own text: a loaded file, a built-in or generated script
    };

    /** How an entry was last called. */
    enum CallMode : int32_t
    {
        callNone = 0, callOWord = 1, callExec = 2, callMacro = 3, callUserM = 4, callData = 5, callGenerated = 6
    };

    /** One registry entry. */
    class Data
    {
    public:
        /** Takes ownership of lines unless kind is kindLocalSub. */
        Data (int32_t kind, const std::string& name, LineListCls* lines, int32_t startLine);
        virtual ~Data();

        Data (const Data&) = delete;
        Data& operator= (const Data&) = delete;

        int32_t Kind;
        int32_t CallMode = callNone;
        int32_t DataParam = -1;         ///< data calls: the G value run at the return; user M: the M number
        std::string Name;               ///< as first given
        LineListCls* Lines;             ///< null: the main program's lines
        int32_t StartLine;
        bool Temporary = false;         ///< dropped at its return, at each reset and when a run ends
        bool ClearStartOnReturn = false;
        bool EndProgramWhenDone = false;
        bool ForceExactStop = false;
        int32_t MotionOnReturn = -1;    ///< modal motion (G times ten) set at the return, -1 none
        std::vector<double> PositionalDefaults;
        std::unordered_map<std::string, double> NamedDefaults;

        bool IsRunnable() const noexcept { return Kind > kindEmpty; }
    };

    SubsCls() = default;
    ~SubsCls();

    SubsCls (const SubsCls&) = delete;
    SubsCls& operator= (const SubsCls&) = delete;

    /** The search path for files. */
    SubsPathCls Path;

    /** Deletes every entry; the search path stays. */
    void Clear();
    /** Deletes every entry marked Temporary. */
    void RemoveTemporary();
    int GetCount() const noexcept { return (int) entries.size(); }

    /** A new entry under the lower-cased name; null without change when one exists. */
    Data* Add (const std::string& name, int32_t kind, LineListCls* lines, int32_t startLine);
    /** A sub of lines made from text (one line per line of text), replacing
        one under that name; null when it could not be registered. */
    Data* AddText (const std::string& name, const std::string& text);
    /** Deletes the entry under exactly this key. */
    bool Remove (const std::string& key);
    /** The entry of the lower-cased name, only when its kind matches. */
    Data* Find (const std::string& name, int32_t kind) const;
    /** As Find with the key used exactly as given. */
    Data* FindExact (const std::string& key, int32_t kind) const;
    /** The entry under exactly this key, any kind; null when none. */
    Data* Lookup (const std::string& key) const;

    /** The entry of the name when it has text (kind 5); loads the file
        name + extension (folder first, then the search path) on first use.
        A registered name of another kind gives null without a search. */
    Data* FindOrLoad (const std::string& utf8Name, const std::wstring& extension, const std::wstring& folder);
    /** The same for the numbered file "o" + number (key "o" + number). */
    Data* FindOrLoadNumbered (int number, const std::wstring& extension);

    /** Replaces all own entries by those of other, which is left empty. Answers the new count. */
    int TakeEntries (SubsCls* other);

    /** Visits every entry (map order). */
    template <typename Visitor>
    void ForEach (Visitor&& visit) const
    {
        for (const auto& e : entries)
            visit (e.first, *e.second);
    }

    /** Lower-cases A-Z only; every other byte, UTF-8 included, stays. */
    static std::string MakeKey (const std::string& name);

private:
    Data* registerLoaded (const std::string& key, const std::string& name, const std::wstring& path);

    std::unordered_map<std::string, std::unique_ptr<Data>> entries;
};

} // namespace Interpreter
