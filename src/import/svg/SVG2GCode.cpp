#include "import/svg/SVG2GCode.h"
#include "core/TextEncoding.h"

#include "core/PolyList.h"
#include "import/svg/SvgModel.h"
#include "import/writer/StandardImportRun.h"

SVG2GCode::SVG2GCode (const ImportCADData& o, const ImportSettings& s)
    : options (o), settings (s), writer (s.OutputUnits)
{
}

ImportResult SVG2GCode::Convert (ImportJob& job)
{
    ImportResult r = ReadDocument (job);
    if (r.IsSuccess())
        r = WriteStandardImport (writer, job, options, settings, false, true);
    return r;
}

ImportResult SVG2GCode::ReadDocument (ImportJob& job)
{
    writer.GetOptions().Units = options.Units == 1 ? 1 : 0;
    writer.GetOptions().Scale = options.Scale > 0.0 ? options.Scale : 1.0;

    // The tree and its outlines are made element by element: a stop request
    // ends them within a thousand elements.
    auto document = std::make_unique<SVGCls> (options.File, [&job] { return ! job.Progress (0.25); });
    if (document->IsStopped())
        return ImportResult::Cancelled();
    if (document->documentXml == nullptr)
        return ImportResult::Failed (document->GetError().empty() ? juce::String ("the file cannot be read as an SVG document")
                                                                : Corvantix::ExternalUtf8ToJuceString (document->GetError()));
    job.BeginOutput();

    if (! job.Progress (0.5))
        return ImportResult::Cancelled();

    // Every polyline goes, in document order, into the one layer.
    ShapeLayer* layer = writer.GetLayer ("Layer");
    // The elements go as they are converted, the rest of the document below.
    document->MoveToPolyList (layer->GetPolys(), VECTOR(), mmPerPx);
    if (document->IsStopped())
        return ImportResult::Cancelled();
    if (! document->GetError().empty())
        return ImportResult::Failed (Corvantix::ExternalUtf8ToJuceString (document->GetError()));
    document.reset();
    if (! job.Progress (1.0))
        return ImportResult::Cancelled();
    return ImportResult::Success();
}
