/*
 * Brings the inputs and outputs of import tests into forms that are easy to write down and
 * compare: a settings record as its stored keys, a shape from literal coordinates, a job's program
 * as lines of text. The helpers keep no state between calls.
 */
#pragma once

#include "core/Poly.h"
#include "import/ImportSettings.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportJob.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsWriter.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CorvantixTest
{
/** The store's text of every key after writing the record. */
inline juce::PropertySet StoreOf (SettingsStruct& record)
{
    NoSettingsHost host;
    SettingsHookContext ctx { host, juce::Time::getCurrentTime() };
    SettingsWriter out;
    SettingsKeys::WriteAll (record, out, ctx);
    juce::PropertySet store;
    for (const auto& e : out.GetEntries())
        store.setValue (e.first, e.second);
    return store;
}

/** A polyline of straight vertices. */
inline std::unique_ptr<Corvantix::Poly> Polyline (std::initializer_list<std::initializer_list<double>> points)
{
    auto poly = std::make_unique<Corvantix::Poly>();
    for (const auto& p : points)
    {
        /* The first two numbers are read unchecked, so each point needs at least two; { 1, 2 }
           gets Z 0. */
        const double* v = p.begin();
        poly->AddVertex (Corvantix::Vertex (v[0], v[1], p.size() > 2 ? v[2] : 0.0));
    }
    return poly;
}

inline std::vector<std::string> Lines (const ImportJob& job) { return job.GetOutput().GetLines(); }

/** The lines that begin with prefix. */
inline std::vector<std::string> LinesStarting (const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> r;
    /* A line shorter than the prefix compares unequal and is left out; an empty prefix keeps every
       line. */
    for (const auto& l : lines)
        if (l.compare (0, prefix.size(), prefix) == 0)
            r.push_back (l);
    return r;
}
}
