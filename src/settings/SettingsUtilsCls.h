#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

/** The settings store: a table from key to value text that keeps its keys in
    the order in which they were first set, persisted as a small XML document
    (root element named after the store, one child element per key holding the
    value as text). The system's settings live in the store of MyGlobalsCls
    with the root "Settings"; other parts may keep a store of their own with
    another root name. Values are read and written through the property-set
    operations, which take the store's lock; every file is written to a
    temporary file beside the target and then renamed over it. */
class SettingsUtilsCls : public juce::PropertySet,
                         public juce::ChangeBroadcaster
{
public:
    using Entry = std::pair<juce::String, juce::String>;

    /** A store with the root name "Settings". */
    SettingsUtilsCls();
    explicit SettingsUtilsCls (const juce::String& rootName);
    ~SettingsUtilsCls() override;

    const juce::String& GetRootName() const noexcept { return rootName; }

    /** False when the file does not exist as a file; otherwise LoadXml. */
    bool LoadFromFile (const juce::File& file);

    /** Parses the file and, when its root element has the store's root name
        (letter case aside) and the whole document parses, sets every key found
        (the text of each child element of the root) and returns true; keys that
        the file lacks keep their values. A document that SettingsDocumentCheck
        refuses (nested too deep, a document type, an undeclared entity) fails
        like any unreadable one. On failure the store is unchanged. */
    bool LoadXml (const juce::File& file);

    /** False for an empty path, a folder, or a parent folder that cannot be
        created; otherwise SaveXml, under the store's lock. */
    bool SaveToFile (const juce::File& file);

    /** Writes the store as an XML document through a temporary file that then
        replaces the target; true when the whole file was written, flushed,
        closed and renamed. On any failure the target keeps its old contents. */
    bool SaveXml (const juce::File& file);

    /** Sets every entry in order, as setValue would one by one (a new key goes to
        the end, an existing key keeps its place), but in one locked step and
        with one change notification. Used by the settings writer. */
    void SetValues (const std::vector<Entry>& entries);

    /** The document as text, as SaveXml writes it (for tests and diagnostics). */
    juce::String CreateDocumentText() const;

protected:
    /** Sends an asynchronous change message to the store's listeners. */
    void propertyChanged() override;

private:
    /** The framework writer's line-wrap width; it touches attributes only, and
        the document has none. */
    static constexpr int documentLineWrap = 60;

    std::unique_ptr<juce::XmlElement> createDocument() const;
    /** The document as SaveXml writes it: declaration, root, one line per key. */
    void writeDocument (juce::OutputStream& out) const;
    /** Sets the entries without notifying; returns whether anything changed. */
    bool setDirect (const std::vector<Entry>& entries);

    juce::String rootName;

    JUCE_DECLARE_NON_COPYABLE (SettingsUtilsCls)
};
