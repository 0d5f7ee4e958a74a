// The SVG importer: what reaches the writer, the program it writes, and the
// files it refuses.
#include "import/svg/SVG2GCode.h"
#include "import/svg/SvgXml.h"
#include "core/TextEncoding.h"

#include "import/ImportTestSupport.h"
#include "import/worker/ImportFormats.h"
#include "import/writer/GCodeText.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include "import/writer/StandardImportRun.h"

#include <cmath>
#include <cstdio>
#include <random>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace
{
struct Imported
{
    ImportResult result;
    std::vector<std::string> lines;
    int layers = 0;
    std::vector<std::vector<std::pair<double, double>>> polys;   // mm, as handed to the writer
    std::vector<double> progress;
};

Imported Import (const juce::File& file)
{
    auto settings = CorvantixTest::SettingsFrom();
    ImportCADData options = ImportCADData::FromSettings (*settings, file, "SVG");
    SVG2GCode reader (options, ImportSettings::From (*settings));
    Imported out;
    ImportJob job ([&out] (double f) { out.progress.push_back (f); return true; });
    out.result = reader.ReadDocument (job);
    out.layers = reader.GetWriter().GetLayerCount();
    if (const ShapeLayer* layer = reader.GetWriter().GetLayerMap()["Layer"])
        for (int i = 0; i < layer->GetPolyCount(); ++i)
        {
            std::vector<std::pair<double, double>> points;
            const Corvantix::Poly* p = layer->GetPoly (i);
            for (int k = 0; k < p->GetCount(); ++k)
                points.push_back ({ p->GetVertex (k)->end[0], p->GetVertex (k)->end[1] });
            out.polys.push_back (points);
        }
    SVG2GCode converter (options, ImportSettings::From (*settings));
    ImportJob whole;
    converter.Convert (whole);
    out.lines = CorvantixTest::Lines (whole);
    return out;
}

Imported ImportText (const std::string& text)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("drawing.svg");
    file.replaceWithText (juce::String::fromUTF8 (text.c_str()));
    return Import (file);
}

/** The bytes as they are, which need not be UTF-8. */
Imported ImportBytes (const std::string& bytes)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("drawing.svg");
    file.replaceWithData (bytes.data(), bytes.size());
    return Import (file);
}
}

TEST (SVG2GCode, PathsBecomeOneLayerInMillimetres)
{
    const Imported r = ImportText ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                   "<rect x=\"0\" y=\"10\" width=\"96\" height=\"10\"/><path d=\"M0 0 L1 1\"/>"
                                   "<g id=\"other\" fill=\"red\"><circle cx=\"50\" cy=\"50\" r=\"5\"/></g></svg>");
    ASSERT_TRUE (r.result.IsSuccess()) << r.result.message;
    EXPECT_EQ (r.layers, 1);
    ASSERT_EQ (r.polys.size(), 3u);
    // The rectangle's corner (0, 10 px) and its width of 96 px.
    EXPECT_NEAR (r.polys[0][1].first, 0.0, 1e-9);
    EXPECT_NEAR (r.polys[0][1].second, -2.6458333, 1e-6);
    EXPECT_NEAR (r.polys[0][2].first - r.polys[0][1].first, 25.4, 1e-9);
    EXPECT_FALSE (r.progress.empty());
    EXPECT_EQ (r.progress.back(), 1.0);

    EXPECT_EQ (r.lines.front(), "%");
    EXPECT_EQ (r.lines.back(), "%");
    EXPECT_FALSE (CorvantixTest::LinesStarting (r.lines, "G01").empty() && CorvantixTest::LinesStarting (r.lines, "G1").empty());
}

// Once written, the drawing's vertices are gone: the program holds them.
TEST (SVG2GCode, GeometryIsFreedOnceWritten)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("drawing.svg");
    file.replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                          "<path d=\"M10 10 L50 10 C60 20 60 40 50 50 Z\" stroke=\"#000\" fill=\"none\"/>"
                          "<rect x=\"5\" y=\"60\" width=\"20\" height=\"10\"/></svg>");
    auto settings = CorvantixTest::SettingsFrom();
    SVG2GCode converter (ImportCADData::FromSettings (*settings, file, "SVG"), ImportSettings::From (*settings));
    ImportJob job;
    ASSERT_TRUE (converter.Convert (job).IsSuccess());
    EXPECT_FALSE (CorvantixTest::LinesStarting (CorvantixTest::Lines (job), "G01").empty());
    const ShapeLayer* layer = converter.GetWriter().GetLayerMap()["Layer"];
    ASSERT_NE (layer, nullptr);
    EXPECT_GT (layer->GetPolyCount(), 0);
    EXPECT_EQ (layer->GetVertexCount(), 0);
}

namespace
{
/** The bytes the heap hands out now (the sanitizer's count in its build). */
std::size_t HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

/** A drawing as a vector editor writes it: traced outlines of many short
    lines, strokes of curves, arcs and lines, shapes of quadratic pieces. */
std::string LargeDrawing (int shapes)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<double> place (0.0, 500.0), step (-8.0, 8.0);
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"500mm\" viewBox=\"0 0 500 500\">"
                       "<g transform=\"translate(3,4) rotate(5)\">";
    char buffer[256];
    for (int i = 0; i < shapes; ++i)
    {
        const double x = place (random), y = place (random);
        if (i % 4 == 0)
        {
            std::snprintf (buffer, sizeof buffer, "<path stroke=\"#000\" fill=\"none\" d=\"m %.4f,%.4f c %.4f,%.4f %.4f,%.4f %.4f,%.4f",
                           x, y, step (random), step (random), step (random), step (random), step (random), step (random));
            text += buffer;
            std::snprintf (buffer, sizeof buffer, " l %.4f,%.4f a 3 3 0 0 1 %.4f,%.4f s %.4f,%.4f %.4f,%.4f z\"/>",
                           step (random), step (random), step (random), step (random), step (random), step (random),
                           step (random), step (random));
            text += buffer;
        }
        else if (i % 4 == 3)
        {
            std::snprintf (buffer, sizeof buffer, "<path fill=\"#262\" d=\"M%.4f %.4fQ%.4f %.4f %.4f %.4fT%.4f %.4fL%.4f %.4fZ\"/>",
                           x, y, x + step (random), y + 4.0, x + 4.0, y + step (random), x + 8.0, y + step (random), x + 1.0, y - 4.0);
            text += buffer;
        }
        else
        {
            std::snprintf (buffer, sizeof buffer, "<path fill=\"#88a\" d=\"m %.4f,%.4f", x, y);
            text += buffer;
            for (int k = 0; k < 24; ++k)
            {
                std::snprintf (buffer, sizeof buffer, " %.3f,%.3f", step (random) * 0.5, step (random) * 0.5);
                text += buffer;
            }
            text += " z\"/>";
        }
    }
    return text + "</g></svg>";
}
}

// A drawing's polylines are held from their reading until each one is
// written: they are held as their outlines, a small part of the 120 bytes
// each vertex takes once made, and the program is the one their vertices
// give.
TEST (SVG2GCode, ALargeDrawingIsHeldCompactlyUntilWritten)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("drawing.svg");
    file.replaceWithText (LargeDrawing (4000));
    auto settings = CorvantixTest::SettingsFrom();
    const ImportCADData options = ImportCADData::FromSettings (*settings, file, "SVG");

    const std::size_t before = HeapBytesInUse();
    auto reader = std::make_unique<SVG2GCode> (options, ImportSettings::From (*settings));
    ImportJob job;
    ASSERT_TRUE (reader->ReadDocument (job).IsSuccess());
    const std::size_t held = HeapBytesInUse() - before;
    const ShapeLayer* layer = reader->GetWriter().GetLayerMap()["Layer"];
    ASSERT_NE (layer, nullptr);
    const double vertices = layer->GetVertexCount();
    ASSERT_GT (vertices, 100000.0);
    EXPECT_LT ((double) held / vertices, 30.0) << held << " bytes for " << vertices << " vertices";

    // The same polylines made whole give the same program as held ones: in
    // one pass, and in passes with the drawing's corner at the origin (its
    // bounds, and polylines written again after their first pass).
    reader.reset();
    ImportCADData passes = options;
    passes.StartHeight = 0.0;
    passes.CutHeight = -3.0;
    passes.StepDown = 1.0;
    passes.Origin = 4;
    for (const ImportCADData& o : { options, passes })
    {
        const auto programOf = [&] (bool whole)
        {
            SVG2GCode converter (o, ImportSettings::From (*settings));
            ImportJob read;
            EXPECT_TRUE (converter.ReadDocument (read).IsSuccess());
            const ShapeLayer* polys = converter.GetWriter().GetLayerMap()["Layer"];
            for (int i = 0; whole && i < polys->GetPolyCount(); ++i)
                polys->GetPoly (i)->Vertices();
            ImportJob job;
            // The reader's own writer, which its conversion writes from.
            Shapes& writer = const_cast<Shapes&> (converter.GetWriter());
            EXPECT_TRUE (WriteStandardImport (writer, job, o, ImportSettings::From (*settings), false, true).IsSuccess());
            return CorvantixTest::Lines (job);
        };
        const std::vector<std::string> held = programOf (false);
        EXPECT_GT (held.size(), 100000u);
        EXPECT_TRUE (held == programOf (true)) << "passes " << o.StepDown;
    }
}

TEST (SVG2GCode, NothingToDraw)
{
    const Imported r = ImportText ("<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><rect id=\"a\" width=\"5\" height=\"5\"/></defs>"
                                   "<use href=\"#a\"/></svg>");
    ASSERT_TRUE (r.result.IsSuccess());
    EXPECT_EQ (r.lines, (std::vector<std::string> { "%", "(no elements)", "%" }));
}

TEST (SVG2GCode, RefusesWhatIsNoDrawing)
{
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c)
    {
        laughs += "<!ENTITY ";
        laughs += c;
        laughs += " \"";
        for (int i = 0; i < 10; ++i)
            laughs += std::string ("&") + (char) (c - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><svg xmlns=\"http://www.w3.org/2000/svg\"><text>&k;</text></svg>";

    std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    deep += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    deep += "</svg>";

    struct Case
    {
        std::string text;
        const char* reason;   // a part of the message
    };
    const Case cases[] = {
        { laughs, "entities expand" },
        { deep, "nested deeper" },
        { "just some words", "not an SVG document" },
        { std::string ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not an SVG document" },
        { "", "not an SVG document" },
        { "<html><body>no</body></html>", "outer element is <html>" },
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\"", "not closed" },
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>", "does not match" },
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L1e300 0\"/></svg>", "beyond" },
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1e999\" height=\"1\"/></svg>", "beyond" },
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(1e200)\"><rect width=\"1\" height=\"1\"/></g></svg>",
          "beyond" },
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 C 0 5e7 5e7 5e7 5e7 0\"/></svg>",
          "vertices" },
        // Four curves of 0.7 million samples each: every sample is two arcs.
        { "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"40\" cy=\"10\" r=\"5000000\"/></svg>", "vertices" },
    };
    for (const Case& c : cases)
    {
        const Imported r = ImportText (c.text);
        EXPECT_TRUE (r.result.IsFailed()) << c.reason;
        EXPECT_TRUE (r.result.message.contains (c.reason)) << r.result.message;
        EXPECT_TRUE (r.lines.empty()) << c.reason;
    }
}

TEST (SVG2GCode, SafeReadingOfWhatTheTextRefersTo)
{
    // Internal entities (as some editors declare their namespaces) are
    // expanded; an external one is never read, whatever it names.
    CorvantixTest::TempFolder folder;
    const juce::File secret = folder.File ("secret.txt");
    secret.replaceWithText ("M0 0 L50 50");
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                             "\"http://127.0.0.1:9/svg11.dtd\" [\n<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
                             "<!ENTITY d \"M0 0 L10 0\">\n<!ENTITY outside SYSTEM \"file://" + secret.getFullPathName().toStdString() + "\">\n]>\n"
                             "<svg xmlns=\"&ns_svg;\"><path d=\"&d;\"/><path d=\"&outside;\"/></svg>";
    const Imported r = ImportText (text);
    ASSERT_TRUE (r.result.IsSuccess()) << r.result.message;
    ASSERT_EQ (r.polys.size(), 2u);
    EXPECT_EQ (r.polys[0].size(), 2u);
    EXPECT_TRUE (r.polys[1].empty());
}

TEST (SVG2GCode, EncodingsAndCompression)
{
    const std::string body = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L96 0\"/></svg>";
    CorvantixTest::TempFolder folder;

    // UTF-16 with its byte-order mark.
    juce::MemoryBlock utf16;
    utf16.append ("\xff\xfe", 2);
    for (char c : body)
    {
        const char unit[2] = { c, 0 };
        utf16.append (unit, 2);
    }
    folder.File ("utf16.svg").replaceWithData (utf16.getData(), utf16.getSize());

    // Latin-1 named by the declaration, with a non-ASCII id.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                               "<svg xmlns=\"http://www.w3.org/2000/svg\"><path id=\"\xe9\" d=\"M0 0 L96 0\"/></svg>";
    folder.File ("latin1.svg").replaceWithData (latin1.data(), latin1.size());

    // Compressed.
    {
        juce::FileOutputStream out (folder.File ("packed.svgz"));
        juce::GZIPCompressorOutputStream zip (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        zip.write (body.data(), body.size());
    }

    for (const char* name : { "utf16.svg", "latin1.svg", "packed.svgz" })
    {
        const Imported r = Import (folder.File (name));
        ASSERT_TRUE (r.result.IsSuccess()) << name << ": " << r.result.message;
        ASSERT_EQ (r.polys.size(), 1u) << name;
        ASSERT_EQ (r.polys[0].size(), 2u) << name;
        EXPECT_NEAR (r.polys[0][1].first, 25.4, 1e-9) << name;
    }
}

TEST (SVG2GCode, InTheFormatTable)
{
    const ImportFormat* byName = ImportFormats::FindByName ("svg");
    ASSERT_NE (byName, nullptr);
    EXPECT_EQ (ImportFormats::FindForFile (juce::File ("/tmp/x.SVG")), byName);
    EXPECT_EQ (ImportFormats::FindForFile (juce::File ("/tmp/x.svgz")), byName);
    auto settings = CorvantixTest::SettingsFrom();
    const auto converter = byName->create (juce::File ("/tmp/x.svg"), *settings);
    ASSERT_NE (converter, nullptr);
    EXPECT_EQ (converter->GetFormatName(), "SVG");
}

TEST (SVG2GCode, ThroughTheCommandLineTool)
{
    CorvantixTest::TempFolder folder;
    const juce::File drawing = folder.File ("line.svg");
    drawing.replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                             "<path d=\"M10 20 h25.4\"/></svg>");
    const juce::String tool = CorvantixTest::BuiltTool ("gcode-import").getFullPathName();
    auto r = CorvantixTest::RunTool ({ tool, drawing.getFullPathName() }, false);
    ASSERT_TRUE (r.finished);
    EXPECT_EQ (r.exitCode, 0u);
    EXPECT_TRUE (r.output.contains ("G00 X10.0 Y-20.0\n")) << r.output;
    EXPECT_TRUE (r.output.contains ("G01 X35.4 F")) << r.output;

    const juce::File page = folder.File ("page.svg");
    page.replaceWithText ("<html><body/></html>");
    r = CorvantixTest::RunTool ({ tool, page.getFullPathName() }, true);
    EXPECT_EQ (r.exitCode, 1u);
    EXPECT_TRUE (r.output.contains ("SVG import of")) << r.output;
    EXPECT_TRUE (r.output.contains ("outer element is <html>")) << r.output;
}

// A filled curve half a kilometre long and under a millimetre wide, offset with
// round joins: its outline has more points than an offset can work through,
// and the import ends with that reason (the same file without processing
// imports as it is).
TEST (SVG2GCode, ShapeProcessingBeyondItsLimitFailsWithTheReason)
{
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("curve.svg");
    file.replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 c 1953125 0.195313 -0.1953125 "
                          "0.515625 0 0.710938\" fill=\"black\" stroke=\"black\"/></svg>");
    auto settings = CorvantixTest::SettingsFrom();
    ImportCADData options = ImportCADData::FromSettings (*settings, file, "SVG");
    {
        SVG2GCode converter (options, ImportSettings::From (*settings));
        ImportJob job;
        EXPECT_TRUE (converter.Convert (job).IsSuccess());
    }
    options.ProcessShapes = true;
    options.ShapeStroke = true;
    options.ShapeOffset = 0.5;
    options.ShapeOffsetRound = true;
    SVG2GCode converter (options, ImportSettings::From (*settings));
    ImportJob job;
    const ImportResult r = converter.Convert (job);
    ASSERT_TRUE (r.IsFailed());
    EXPECT_TRUE (r.message.contains ("shape processing") && r.message.contains ("points")) << r.message;
}

namespace
{
/** Every name, value and text of the tree, for the checks below. */
void CollectTexts (const SvgXmlNode& node, std::vector<std::string>& out)
{
    out.push_back (node.tag);
    out.push_back (node.text);
    for (const auto& a : node.attributes)
    {
        out.push_back (a.first);
        out.push_back (a.second);
    }
    for (const auto& child : node.children)
        CollectTexts (*child, out);
}
}

TEST (SVG2GCode, TheReaderHandsOnOnlyWellFormedText)
{
    // Bytes that are not UTF-8 (stray continuation bytes, lead bytes cut off
    // at a delimiter, overlong forms, encoded surrogates, the five- and
    // six-byte forms) and references to surrogates reach the rest of the
    // importer, which turns names and texts into strings of the user
    // interface, as U+FFFD; well-formed text is kept as it is.
    const std::string wrongBytes[] = {
        "\xff", "\xc8\xce", "\xf0", "\xe6o", "\xc0\xaf", "\xed\xa0\x80", "\xf8\x88\x80\x80\x80", "\xf4\x90\x80\x80",
    };
    for (const std::string& bad : wrongBytes)
    {
        const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g" + bad + " id=\"a" + bad
                                 + "\" class=\"" + bad + "\"><text font-family=\"" + bad + "\">Ab" + bad
                                 + "</text><text>&#xD800;&#xDFFF;&#55296;</text></g" + bad + "></svg>";
        std::string error;
        const auto root = SvgXmlReader::Parse (text, error);
        ASSERT_NE (root, nullptr) << error;
        std::vector<std::string> texts;
        CollectTexts (*root, texts);
        bool replaced = false;
        for (const std::string& t : texts)
        {
            EXPECT_TRUE (Corvantix::IsWellFormedUtf8 (t.data(), t.size())) << juce::String::toHexString (t.data(), (int) t.size());
            replaced = replaced || t.find ("\xef\xbf\xbd") != std::string::npos;
        }
        EXPECT_TRUE (replaced);

        // The whole import reads it without harm.
        const Imported r = ImportBytes (text);
        EXPECT_FALSE (r.result.IsFailed()) << r.result.message;
    }

    // UTF-16 with a lone surrogate; an outer element whose name is not UTF-8
    // is named in the message with the replacement.
    std::string utf16 = "\xff\xfe";
    for (char c : std::string ("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>A</text></svg>"))
    {
        if (c == 'A')
            utf16.append ("\x00\xd8", 2);
        else
            utf16.append ({ c, '\0' });
    }
    std::string error;
    const auto root16 = SvgXmlReader::Parse (utf16, error);
    ASSERT_NE (root16, nullptr) << error;
    std::vector<std::string> texts16;
    CollectTexts (*root16, texts16);
    for (const std::string& t : texts16)
        EXPECT_TRUE (Corvantix::IsWellFormedUtf8 (t.data(), t.size()));

    const Imported refused = ImportBytes ("<svg\xf0><rect/></svg\xf0>");
    EXPECT_TRUE (refused.result.IsFailed());
    EXPECT_TRUE (refused.result.message.contains (juce::String (juce::CharPointer_UTF8 ("svg\xef\xbf\xbd")))) << refused.result.message;
}
