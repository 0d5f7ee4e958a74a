#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/** One user command or generator: a file of the profile's "UserCmd" or
    "UserGen" folder, named by its header comment lines. */
struct UserDefinedItem
{
    juce::String name;          ///< menu name: the header's, or the file name without extension and leading digits and underscores
    juce::String description;
    juce::String exec;          ///< a Python file's argument text; empty for G-code
    int32_t number = 0;         ///< the number after the comma of a G-code name line
    juce::String path;          ///< the file's full path
};

/** The list of the files of one profile folder, in the order of their
    paths (operators order the menu with numeric prefixes of the names).

    A file is listed when it is a regular file whose name does not begin
    with "." and that holds at least one line; a G-code file names itself by
    "(name ...)" and "(desc ...)" comment lines before its first block, a
    Python file (".py" in any case) by "# name = ...", "# desc = ..." and
    "# exec = ..." comment lines at its top.

    Reload builds the new list aside and swaps it in under the lock, so a
    reader on the message thread never sees a list half rebuilt; readers get
    their own reference to an item. Any thread. */
class UserDefinedCls
{
public:
    /** The first lines read of a file for its header; a header lies at the top. */
    static constexpr int headerBytes = 65536;

    explicit UserDefinedCls (const char* folderName) : folderName (folderName) {}
    virtual ~UserDefinedCls() = default;

    UserDefinedCls (const UserDefinedCls&) = delete;
    UserDefinedCls& operator= (const UserDefinedCls&) = delete;

    /** Scans the folder of this list in profile; the number of items. */
    virtual int Reload (const juce::File& profile);

    int GetCount() const;
    /** The item, or null for an index outside the list. */
    std::shared_ptr<const UserDefinedItem> GetItem (int index) const;
    void Clear();

    const char* GetFolderName() const noexcept { return folderName; }

    /** Reads the header of file; false when the file is not to be listed. */
    static bool ParseHeader (const juce::File& file, bool& nameFound, juce::String& name, juce::String& description,
                             juce::String& exec, int32_t& number);

private:
    const char* folderName;
    mutable std::mutex lock;
    std::vector<std::shared_ptr<const UserDefinedItem>> items;
};

/** The user commands of "Machine/User Commands" (CommandIDs 837 + index). */
class UserDefinedCodeCls : public UserDefinedCls
{
public:
    UserDefinedCodeCls() : UserDefinedCls ("UserCmd") {}
};

/** The generators of "File/Generate" (CommandIDs 120 + index). */
class UserDefinedGenCls : public UserDefinedCls
{
public:
    UserDefinedGenCls() : UserDefinedCls ("UserGen") {}
};
