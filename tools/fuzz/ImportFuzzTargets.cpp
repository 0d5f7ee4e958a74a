#include "ImportFuzzTargets.h"

#include "core/Poly.h"
#include "core/Vertex.h"
#include "import/ImportSettings.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportConverter.h"
#include "import/worker/ImportFormats.h"
#include "import/writer/GCodeText.h"
#include "import/writer/Shapes.h"
#include "import/writer/StandardImportRun.h"
#include "settings/RunningTimeCounter.h"
#include "settings/SettingsHookContext.h"
#include "settings/SettingsHookHost.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsStruct.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>

namespace CorvantixFuzz
{

namespace
{
    /** The owner of the settings record for the key hooks: keeps nothing. */
    class NoProfileHost final : public SettingsHookHost
    {
    public:
        juce::Time GetStartTime() const override { return {}; }
        RunningTimeCounter& GetRunningTime() override { return runningTime; }
        juce::File GetProfileFolder() const override { return {}; }
        juce::StringArray GetRecentFiles() const override { return {}; }
        void SetRecentFiles (const juce::StringArray&) override {}
        void SetUIFontName (const juce::String&) override {}
        KinematicsSettings* GetKinematicsSettings() const noexcept override { return nullptr; }
        void LogAppend (const juce::String&, bool) override {}

    private:
        RunningTimeCounter runningTime;
    };

    /** A fresh profile's settings, read once. */
    const SettingsStruct& FreshSettings()
    {
        static const std::unique_ptr<SettingsStruct> record = []
        {
            auto r = std::make_unique<SettingsStruct>();
            std::memset (r.get(), 0, sizeof (SettingsStruct));
            const juce::PropertySet store;
            NoProfileHost host;
            SettingsHookContext context { host, juce::Time::getCurrentTime() };
            SettingsKeys::ReadAll (*r, SettingsReader (store), context);
            return r;
        }();
        return *record;
    }

    /** Converts the bytes as a file of that format (named as in ImportFormats). */
    int Import (const char* formatName, const char* extension, const uint8_t* data, size_t size)
    {
        const ImportFormat* format = ImportFormats::FindByName (formatName);
        if (format == nullptr)
            return 0;

        // The converters read files only: the input goes through a temporary one.
        juce::TemporaryFile temp (extension);
        if (! temp.getFile().replaceWithData (data, size) && size > 0)
            return 0;

        try
        {
            std::unique_ptr<ImportConverter> converter = format->create (temp.getFile(), FreshSettings());
            ImportJob job;
            converter->Convert (job);
        }
        catch (...)
        {
            // The worker turns an exception into a failed import.
        }
        return 0;
    }

    int Dxf (const uint8_t* d, size_t n) { return Import ("DXF", ".dxf", d, n); }
    int Svg (const uint8_t* d, size_t n) { return Import ("SVG", ".svg", d, n); }
    int Hpgl (const uint8_t* d, size_t n) { return Import ("HPGL", ".plt", d, n); }
    int Gerber (const uint8_t* d, size_t n) { return Import ("Gerber", ".gbr", d, n); }
    int Excellon (const uint8_t* d, size_t n) { return Import ("NCDrill", ".drl", d, n); }
    int Csv (const uint8_t* d, size_t n) { return Import ("CSV", ".csv", d, n); }
    int Midi (const uint8_t* d, size_t n) { return Import ("MIDI", ".mid", d, n); }

    int Image (const uint8_t* d, size_t n)
    {
        // The picture's own bytes say its kind; the extension only selects the importer.
        return Import ("Image", ".png", d, n);
    }

    /*  The shape steps. The first byte is the option bits:
            0 process shapes   1 union    2 fill    3 stroke (else path)
            4 an offset (the second byte, in tenths of a millimetre)
            5 the offset inwards   6 round offset corners   7 tabs
        The rest is polylines: each a count byte, then that many points of
        three little-endian 16-bit values (x, y in hundredths of a
        millimetre; the third's low two bits make the segment a clockwise or
        counter-clockwise arc about a centre at its upper bits' offset). The
        writer joins the polylines, processes them as the bits ask and writes
        the program as the vector imports do. */
    int ShapeSteps (const uint8_t* data, size_t size)
    {
        if (size < 2)
            return 0;
        const uint8_t bits = data[0];
        const uint8_t offset = data[1];
        size_t at = 2;

        auto word = [&] () -> int
        {
            if (at + 2 > size)
                return 0;
            const int v = (int16_t) (data[at] | (data[at + 1] << 8));
            at += 2;
            return v;
        };

        Shapes shapes;
        ShapeLayer* layer = shapes.GetLayer ("0");
        while (at < size)
        {
            const int count = data[at++];
            auto poly = std::make_unique<Corvantix::Poly>();
            for (int i = 0; i < count && at < size; ++i)
            {
                const double x = word() / 100.0, y = word() / 100.0;
                const int arc = word();
                auto v = Corvantix::Vertex (x, y, 0.0);
                if ((arc & 3) != 0 && (arc & 3) != 3)
                {
                    v.direction = (arc & 3) == 1 ? 1 : -1;
                    v.centre = VECTOR (x + (arc >> 2) / 100.0, y, 0.0);
                }
                poly->AddVertex (v);
            }
            layer->AddPoly (std::move (poly));
        }

        ImportCADData options = ImportCADData::FromSettings (FreshSettings(), juce::File(), "DXF");
        options.Mode = 0;
        options.ProcessShapes = (bits & 0x01) != 0;
        options.ShapeUnion = (bits & 0x02) != 0;
        options.ShapeFill = (bits & 0x04) != 0;
        options.ShapeStroke = (bits & 0x08) != 0;
        options.ShapePath = ! options.ShapeStroke;
        options.ShapeOffset = (bits & 0x10) != 0 ? offset / 10.0 * ((bits & 0x20) != 0 ? -1.0 : 1.0) : 0.0;
        options.ShapeOffsetRound = (bits & 0x40) != 0;
        options.TabEnabled = (bits & 0x80) != 0;
        options.TabDistance = 5.0;
        options.TabSize = 1.0;

        ImportJob job;
        WriteStandardImport (shapes, job, options, ImportSettings::From (FreshSettings()), false);
        return 0;
    }

    const Target targets[] = {
        { "dxf", &Dxf },         { "svg", &Svg },   { "hpgl", &Hpgl },   { "gerber", &Gerber },
        { "excellon", &Excellon }, { "csv", &Csv }, { "image", &Image }, { "midi", &Midi },
        { "shapes", &ShapeSteps },
    };
}

const Target* GetImportTargets (int& count) noexcept
{
    count = (int) (sizeof (targets) / sizeof (targets[0]));
    return targets;
}

const Target* FindImportTarget (const char* name) noexcept
{
    for (const auto& t : targets)
        if (std::strcmp (t.name, name) == 0)
            return &t;
    return nullptr;
}

} // namespace CorvantixFuzz
