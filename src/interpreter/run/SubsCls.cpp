/*
 * Registers subroutine entries in a map whose keys have A-Z folded to lower case, and hands out
 * raw pointers that hold until the entry is removed or replaced. Add refuses a key that is taken,
 * while registerLoaded overwrites it. The two loading methods ask Lookup first and turn to the
 * search path only for an unknown key; what they find there goes through registerLoaded. Remove,
 * Lookup and FindExact do not fold, so they need a ready key.
 */
#include "interpreter/run/SubsCls.h"

#include "core/StringList.h"
#include "interpreter/source/LineListCls.h"

#include <algorithm>

namespace Interpreter
{

SubsCls::Data::Data (int32_t kind, const std::string& name, LineListCls* lines, int32_t startLine)
    : Kind (kind), Name (name), Lines (lines), StartLine (startLine)
{
}

SubsCls::Data::~Data()
{
    // A local sub only borrows its lines, and several entries may point at one list. Changing Kind
    // after construction would change who deletes it.
    if (Kind != kindLocalSub)
        delete Lines;
}

//==============================================================================
SubsCls::~SubsCls()
{
    entries.clear();
    Path.Clear();
}

std::string SubsCls::MakeKey (const std::string& name)
{
    std::string key (name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return key;
}

void SubsCls::Clear()
{
    entries.clear();
}

void SubsCls::RemoveTemporary()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (it->second->Temporary)
            it = entries.erase (it);
        else
            ++it;
    }
}

SubsCls::Data* SubsCls::Add (const std::string& name, int32_t kind, LineListCls* lines, int32_t startLine)
{
    const std::string key = MakeKey (name);
    if (entries.count (key) > 0)
        return nullptr;

    // The entry takes the lines only once it is stored; a refused Add leaves them with the caller.
    auto entry = std::make_unique<Data> (kind, name, nullptr, startLine);
    entry->Lines = lines;
    Data* result = entry.get();
    entries.emplace (key, std::move (entry));
    return result;
}

SubsCls::Data* SubsCls::AddText (const std::string& name, const std::string& text)
{
    Corvantix::StringList split (text);
    std::vector<std::string> items;
    items.reserve ((size_t) split.GetCount());
    for (int i = 0; i < split.GetCount(); ++i)
        items.push_back (split.GetAtRef (i));

    auto lines = std::make_unique<LineListCls>();
    lines->LoadFromStringList (items, name);

    Remove (name);
    // Add gets a plain pointer while lines keeps ownership; if the entry is refused, the list is
    // freed here.
    Data* entry = Add (name, SubsCls::kindText, lines.get(), 0);
    if (entry != nullptr)
        lines.release();
    return entry;
}

bool SubsCls::Remove (const std::string& key)
{
    return entries.erase (key) > 0;
}

SubsCls::Data* SubsCls::Lookup (const std::string& key) const
{
    if (entries.empty())
        return nullptr; // the main frame's local subs, asked on every call
    const auto it = entries.find (key);
    return it != entries.end() ? it->second.get() : nullptr;
}

SubsCls::Data* SubsCls::Find (const std::string& name, int32_t kind) const
{
    // A call hands its key, which has no upper-case letter: no copy to fold.
    if (std::none_of (name.begin(), name.end(), [] (char c) { return c >= 'A' && c <= 'Z'; }))
        return FindExact (name, kind);
    return FindExact (MakeKey (name), kind);
}

SubsCls::Data* SubsCls::FindExact (const std::string& key, int32_t kind) const
{
    Data* entry = Lookup (key);
    return entry != nullptr && entry->Kind == kind ? entry : nullptr;
}

SubsCls::Data* SubsCls::registerLoaded (const std::string& key, const std::string& name, const std::wstring& path)
{
    auto lines = std::make_unique<LineListCls>();
    lines->LoadFromFile (path);

    std::unique_ptr<Data> entry;
    // A list of size 0 or 1 is registered as kindEmpty without lines. The name then counts as
    // known, so the file is not read again.
    if (lines->GetSize() > 1)
        entry = std::make_unique<Data> (kindText, name, lines.release(), 0);
    else
        entry = std::make_unique<Data> (kindEmpty, name, nullptr, 0);

    Data* result = entry.get();
    entries[key] = std::move (entry);
    return result;
}

SubsCls::Data* SubsCls::FindOrLoad (const std::string& utf8Name, const std::wstring& extension, const std::wstring& folder)
{
    const std::string key = MakeKey (utf8Name);
    if (Data* known = Lookup (key))
        return known->Kind == kindText ? known : nullptr;

    // Each byte that does not begin a valid UTF-8 sequence becomes '#'.
    std::wstring fileName;
    const auto* bytes = reinterpret_cast<const unsigned char*> (utf8Name.data());
    const size_t n = utf8Name.size();
    for (size_t i = 0; i < n;)
    {
        const unsigned char b = bytes[i];
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. With 0xA9 next, the code
        // is (0x03 << 6) | 0x29 = 0xE9.
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = length > 0 && i + (size_t) length <= n;
        for (int k = 1; ok && k < length; ++k)
        {
            const unsigned char c = bytes[i + (size_t) k];
            ok = (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3F);
        }
        if (! ok)
        {
            fileName += L'#';
            // Only one byte is passed over, so the next is tested as a start of its own: 0xC3 0x41
            // gives '#' and then 'A'.
            ++i;
            continue;
        }
        fileName += (wchar_t) code;
        i += (size_t) length;
    }
    fileName += extension;

    std::wstring path;
    // A miss is not recorded, so the next call searches again unless the caller registers the name
    // as kindMissing.
    if (! Path.FindFile (fileName, folder, path))
        return nullptr;

    return registerLoaded (key, utf8Name, path);
}

SubsCls::Data* SubsCls::FindOrLoadNumbered (int number, const std::wstring& extension)
{
    // Calls by P number use the same key form, so 1000 gives o1000 and a file loaded either way is
    // found by both.
    const std::string key = "o" + std::to_string (number);
    if (Data* known = Lookup (key))
        return known->Kind == kindText ? known : nullptr;

    std::wstring path;
    if (! Path.FindNumberedFile (number, extension, path))
        return nullptr;

    return registerLoaded (key, key, path);
}

int SubsCls::TakeEntries (SubsCls* other)
{
    entries.clear();
    if (other == nullptr || other == this)
        return 0;

    for (auto& e : other->entries)
        entries[e.first] = std::move (e.second);
    // The moved-from slots hold null, which ForEach would dereference, so they must go.
    other->entries.clear();
    return (int) entries.size();
}

} // namespace Interpreter
