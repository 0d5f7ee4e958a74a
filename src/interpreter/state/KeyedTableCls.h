#pragma once

#include "interpreter/state/TableFileCls.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** What the tool table and the coordinate-system table share: entries owned
    in an ordered map under their number, iteration in number order, the path
    of the table's file and the lines of that file that are written back as
    they were. Entry is a copyable record with an int32_t member number.

    It also reads, writes and names the file the same way for both (the merge
    on load, the entries and then the kept lines on save, the temporary file
    and the log line when a save fails). A table class derives from it and adds
    its file format (the rules of its records, the line of an entry) and its
    getters. No lock: one thread uses a table at
    a time. */
template <typename Entry>
class KeyedTableCls
{
public:
    using Data = Entry;
    using Map = std::map<int32_t, std::unique_ptr<Entry>>;
    using IteratorPos = typename Map::const_iterator;
    /** A line of the file that is not written back as a record. */
    using KeptLine = TableFileCls::KeptLine;

    KeyedTableCls (const KeyedTableCls&) = delete;
    KeyedTableCls& operator= (const KeyedTableCls&) = delete;

    Entry* Find (int32_t number) const
    {
        const auto it = entries.find (number);
        return it != entries.end() ? it->second.get() : nullptr;
    }

    /** A new entry in the default state with that number; null when the number exists. */
    Entry* Add (int32_t number)
    {
        if (entries.count (number) != 0)
            return nullptr;
        auto entry = std::make_unique<Entry>();
        entry->number = number;
        Entry* result = entry.get();
        entries[number] = std::move (entry);
        return result;
    }

    /** Deletes the entry; answers the count removed (0 or 1). */
    int Erase (int32_t number) { return (int) entries.erase (number); }
    int Count() const noexcept { return (int) entries.size(); }

    /** Iteration in number order: GetNext gives the entry at pos and advances;
        false (and a null entry) at the end. */
    IteratorPos GetStartPos() const noexcept { return entries.begin(); }
    bool GetNext (IteratorPos& pos, Entry*& entry) const noexcept
    {
        if (pos == entries.end())
        {
            entry = nullptr;
            return false;
        }
        entry = pos->second.get();
        ++pos;
        return true;
    }

    bool HasFile() const noexcept { return ! path.empty(); }
    const std::wstring& GetPath() const noexcept { return path; }
    /** The lines of the last loads that are written back as they were. */
    const std::vector<KeptLine>& GetKeptLines() const noexcept { return keptLines; }

protected:
    KeyedTableCls() = default;
    ~KeyedTableCls() = default;

    /** Deletes every entry, then copies each of the source's entries; the
        path and the kept lines stay. */
    void copyEntries (const KeyedTableCls& source)
    {
        if (&source == this)
            return;
        entries.clear();
        for (const auto& item : source.entries)
            entries[item.first] = std::make_unique<Entry> (*item.second);
    }

    /** Entries, kept lines and path emptied. */
    void clearAll()
    {
        entries.clear();
        keptLines.clear();
        path.clear();
    }

    /** Inserts an entry under its number, replacing an entry with the same number. */
    void insert (std::unique_ptr<Entry> entry)
    {
        const int32_t number = entry->number;
        entries[number] = std::move (entry);
    }

    /** Stores the path, then hands the opened file to loadFromFile (which
        closes it); -1 when it cannot be opened. A file refused as larger than
        any table (TableFileCls::refusedFile) is forgotten again, so that no
        save replaces it with the empty table. */
    template <typename LoadFromFile>
    int loadPath (const std::wstring& filePath, LoadFromFile&& loadFromFile)
    {
        path = filePath;
        FILE* file = TableFileCls::OpenForReading (filePath);
        if (file == nullptr)
            return -1;
        const int result = loadFromFile (file);
        if (result == TableFileCls::refusedFile)
            path.clear();
        return result;
    }

    /** The file's name in messages: its path, or tableName while there is none. */
    std::string fileLabel (const char* tableName) const
    {
        return path.empty() ? std::string (tableName) : TableFileCls::PathText (path);
    }

    /** Reads and merges the records of an open file (TableFileCls::ReadRecords,
        a record replacing the entry of its number) and closes it. */
    int readRecords (FILE* file, const TableFileCls::RecordRules& rules)
    {
        return TableFileCls::ReadRecords<Entry> (file, rules, keptLines,
                                                 [this] (std::unique_ptr<Entry> entry) { insert (std::move (entry)); });
    }

    /** The text of the file: a line from toLine for every entry numbered
        lowestNumber or more, in number order, then the kept lines. */
    template <typename ToLine>
    std::string fileText (int32_t lowestNumber, ToLine&& toLine) const
    {
        std::string text;
        for (const auto& item : entries)
            if (item.second->number >= lowestNumber)
                text.append (toLine (*item.second)).append ("\n");
        for (const auto& kept : keptLines)
            text.append (kept.text).append ("\n");
        return text;
    }

    /** Writes the text that makeText gives to filePath through a temporary
        file; nothing without a path (answers true). False, with a log line
        naming the table, when the file cannot be written; the old file then
        stays. */
    template <typename MakeText>
    static bool saveText (const std::wstring& filePath, const char* tableName, MakeText&& makeText)
    {
        if (filePath.empty())
            return true;

        std::string error;
        if (! TableFileCls::WriteReplacing (filePath, makeText(), error))
        {
            TableFileCls::LogAttention (std::string (tableName) + " not saved to " + TableFileCls::PathText (filePath) + ": " + error);
            return false;
        }
        return true;
    }

    Map entries;
    std::wstring path;
    std::vector<KeptLine> keptLines;
};
