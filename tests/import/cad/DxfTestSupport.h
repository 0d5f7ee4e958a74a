/*
 * Turns lists of DXF group pairs into drawing text and runs that text through Dxf2GCode, so a test
 * can state a drawing in code and look at what came out. Drawing puts the section pairs around the
 * caller's pairs and DxfText flattens them to text. DxfRun does its work in its constructor: it
 * writes a temporary file, reads or converts it, and keeps the importer, job and result for the
 * accessors.
 */
#pragma once

#include "import/cad/Dxf2GCode.h"

#include "import/ImportTestSupport.h"
#include "support/TempFolder.h"

#include <string>
#include <utility>
#include <vector>

namespace CorvantixTest
{
using DxfPairs = std::vector<std::pair<int, std::string>>;

/** The text of DXF group pairs, one "code\nvalue\n" each. */
inline std::string DxfText (const DxfPairs& pairs)
{
    std::string text;
    for (const auto& p : pairs)
        text += std::to_string (p.first) + "\n" + p.second + "\n";
    return text;
}

/** A drawing with the given BLOCKS and ENTITIES pairs. */
inline std::string Drawing (const DxfPairs& entities, const DxfPairs& blocks = {})
{
    DxfPairs all;
    /* Without block pairs the section is left out altogether, not written empty. */
    if (! blocks.empty())
    {
        all.insert (all.end(), { { 0, "SECTION" }, { 2, "BLOCKS" } });
        all.insert (all.end(), blocks.begin(), blocks.end());
        all.push_back ({ 0, "ENDSEC" });
    }
    all.insert (all.end(), { { 0, "SECTION" }, { 2, "ENTITIES" } });
    all.insert (all.end(), entities.begin(), entities.end());
    all.insert (all.end(), { { 0, "ENDSEC" }, { 0, "EOF" } });
    return DxfText (all);
}

/** A DXF file read (and, with write, converted) by a fresh importer. */
struct DxfRun
{
    /* Declared first, so destroyed last: the folder outlives the importer that was given a file in
       it. */
    TempFolder folder;
    std::unique_ptr<Dxf2GCode> importer;
    ImportJob job;
    ImportResult result;

    DxfRun (const std::string& text, ImportCADData options = {}, bool write = false, ImportSettings settings = {})
    {
        const juce::File file = folder.File ("drawing.dxf");
        /* replaceWithData deletes the file when it is given no bytes, so an empty drawing has to
           be created explicitly. */
        if (text.empty())
            file.create();
        else
            file.replaceWithData (text.data(), text.size());
        /* Replaces any File the caller set in the options. */
        options.File = file;
        importer = std::make_unique<Dxf2GCode> (options, settings);
        result = write ? importer->Convert (job) : importer->ReadDrawing (job);
    }

    const ShapeLayer* Layer (const char* name) const { return importer->GetWriter().GetLayerMap()[name]; }
    const Corvantix::Poly* Poly (const char* layer, int index) const
    {
        const ShapeLayer* l = Layer (layer);
        return l != nullptr ? l->GetPoly (index) : nullptr;
    }
    std::vector<std::string> Lines() const { return job.GetOutput().GetLines(); }
};
}
