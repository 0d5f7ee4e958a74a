/*
 * Sorts the lines of expression texts into one list per event and evaluates a list on request.
 * Loading appends under the write lock, and RunList evaluates under the read lock while noting the
 * positions that failed. Those positions are removed afterwards under the write lock, and only if
 * the list's generation still equals the one seen during the run. Each load, clear or removal
 * therefore has to raise the generation.
 */
#include "globals/ExprEventListCls.h"

#include "expression/Evaluator.h"

#include <mutex>
#include <vector>

namespace
{
const char* const headers[ExprEventListCls::eventCount] = { "#Loop",  "#OnInit", "#OnShutdown",
                                                            "#OnStart", "#OnEnd", "#OnStop",
                                                            "#OnEStop", "#OnJog", "#OnCmd" };
}

int ExprEventListCls::sectionOfHeader (const juce::String& line)
{
    // Compared with case, as a prefix: "#OnInitX" still selects "#OnInit".
    // No header is a prefix of another, so the order decides nothing.
    for (int i = 0; i < eventCount; ++i)
        if (line.startsWith (headers[i]))
            return i;
    return -1;
}

bool ExprEventListCls::LoadFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    LoadText (file.loadFileAsString());
    return true;
}

void ExprEventListCls::LoadText (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    const std::unique_lock<std::shared_mutex> guard (lock);
    for (auto& g : generations)
        ++g;
    // Every load starts in the loop list, so lines before the first header go there whatever
    // section an earlier load ended in.
    int section = loop;
    for (const auto& raw : lines)
    {
        const juce::String line = raw.trim();
        if (line.isEmpty() || line.startsWithChar (';'))
            continue;
        if (line.startsWithChar ('#'))
        {
            const int s = sectionOfHeader (line);
            // An unknown header is skipped and the section stays, so the lines below it join the
            // list chosen before.
            if (s >= 0)
                section = s;
            continue;
        }
        lists[(size_t) section].AddText (line.toStdString());
    }
}

void ExprEventListCls::Clear()
{
    const std::unique_lock<std::shared_mutex> guard (lock);
    for (auto& g : generations)
        ++g;
    for (auto& l : lists)
        l.Clear();
}

double ExprEventListCls::RunList (Event e)
{
    if (e < 0 || e >= eventCount)
        return 0.0;
    // Fetched once, so a run keeps the same evaluator even if another is set meanwhile.
    auto* eval = evaluator.load();

    double result = 0.0;
    std::vector<int> failed;
    uint64_t generationSeen = 0;
    {
        const std::shared_lock<std::shared_mutex> guard (lock);
        generationSeen = generations[(size_t) e];
        const auto& list = lists[(size_t) e];
        if (eval == nullptr)
            return 0.0;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            double value = 0.0;
            // The evaluator's default callback reports a failure in the log.
            if (eval->Evaluate (list.GetAtRef (i), value))
                result = value;
            else
            {
                failed.push_back (i);
                result = 0.0;
            }
        }
    }
    // The block above has ended and released the read lock; asking for the write lock while still
    // holding it would block this thread on itself.
    if (! failed.empty())
        removeFailed (e, generationSeen, failed);
    return result;
}

void ExprEventListCls::removeFailed (Event e, uint64_t generationSeen, const std::vector<int>& failed)
{
    const std::unique_lock<std::shared_mutex> guard (lock);
    auto& generation = generations[(size_t) e];
    if (generation != generationSeen)
        return;
    auto& list = lists[(size_t) e];
    // Removes from the back so that the remaining positions stay valid: for failures 1 and 3,
    // removing 1 first would move the other to 2.
    for (auto it = failed.rbegin(); it != failed.rend(); ++it)
        if (*it < list.GetCount())
            list.RemoveAt (*it);
    // Another thread that failed on the same list removes nothing twice.
    ++generation;
}

Corvantix::StringList ExprEventListCls::GetList (Event e) const
{
    const std::shared_lock<std::shared_mutex> guard (lock);
    return e >= 0 && e < eventCount ? lists[(size_t) e] : Corvantix::StringList();
}
