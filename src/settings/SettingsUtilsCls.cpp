#include "settings/SettingsUtilsCls.h"

#include "core/ReplacingFileWriter.h"
#include "settings/SettingsDocumentCheck.h"

#include <unordered_map>

SettingsUtilsCls::SettingsUtilsCls() : SettingsUtilsCls ("Settings") {}

SettingsUtilsCls::SettingsUtilsCls (const juce::String& root)
    : juce::PropertySet (false), rootName (root)
{
}

SettingsUtilsCls::~SettingsUtilsCls() = default;

void SettingsUtilsCls::propertyChanged()
{
    sendChangeMessage();
}

bool SettingsUtilsCls::LoadFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    return LoadXml (file);
}

bool SettingsUtilsCls::LoadXml (const juce::File& file)
{
    juce::String error;
    auto root = SettingsDocumentCheck::Parse (file.loadFileAsString(), rootName, error);
    if (root == nullptr)
        return false;

    std::vector<Entry> entries;
    entries.reserve ((size_t) root->getNumChildElements());

    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        const auto& name = child->getTagName();
        if (name.isNotEmpty())
            entries.emplace_back (name, child->getAllSubText());
    }

    const juce::ScopedLock sl (getLock());
    setDirect (entries);
    return true;
}

bool SettingsUtilsCls::SaveToFile (const juce::File& file)
{
    const juce::ScopedLock sl (getLock());

    if (file == juce::File() || file.isDirectory())
        return false;

    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    return SaveXml (file);
}

bool SettingsUtilsCls::SaveXml (const juce::File& file)
{
    juce::MemoryOutputStream text;
    writeDocument (text);

    // The framework's own file writer takes a short write (a full disc, a
    // file-size limit) for success and renames the truncated file over the
    // good one; this writer checks every write, the flush and the close.
    Corvantix::ReplacingFileWriter out (file.getFullPathName().toWideCharPointer());
    return out.Write (text.getData(), text.getDataSize()) && out.Commit();
}

juce::String SettingsUtilsCls::CreateDocumentText() const
{
    juce::MemoryOutputStream text;
    writeDocument (text);
    return text.toUTF8();
}

void SettingsUtilsCls::writeDocument (juce::OutputStream& out) const
{
    std::unique_ptr<juce::XmlElement> document;
    {
        const juce::ScopedLock sl (getLock());
        document = createDocument();
    }

    juce::XmlElement::TextFormat format;
    format.lineWrapLength = documentLineWrap;
    document->writeTo (out, format);
}

std::unique_ptr<juce::XmlElement> SettingsUtilsCls::createDocument() const
{
    auto root = std::make_unique<juce::XmlElement> (rootName);
    // The property set offers its table only through a non-const accessor; it is only read here.
    auto& all = const_cast<SettingsUtilsCls*> (this)->getAllProperties();
    const auto& keys = all.getAllKeys();
    const auto& values = all.getAllValues();

    // Built from the last key to the first and prepended: appending would walk
    // the whole child list for every key.
    for (int i = keys.size(); --i >= 0;)
    {
        if (! juce::XmlElement::isValidXmlName (keys[i]))
        {
            jassertfalse; // a key must be a valid XML name, or the file could not be read back
            continue;
        }

        auto* child = new juce::XmlElement (keys[i]);
        child->addTextElement (values[i]);
        root->prependChildElement (child);
    }

    return root;
}

void SettingsUtilsCls::SetValues (const std::vector<Entry>& entries)
{
    bool changed;
    {
        const juce::ScopedLock sl (getLock());
        changed = setDirect (entries);
    }

    if (changed)
        propertyChanged();
}

bool SettingsUtilsCls::setDirect (const std::vector<Entry>& entries)
{
    auto& all = getAllProperties();
    bool changed = false;

    for (const auto& e : entries)
    {
        const int index = all.getAllKeys().indexOf (e.first, false);
        if (index >= 0 && all.getAllValues()[index] == e.second)
            continue;
        all.set (e.first, e.second);
        changed = true;
    }

    return changed;
}
