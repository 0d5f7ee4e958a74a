/*
 * Pins down how the subroutine registry, its folder search path and the stack of call frames
 * behave. The registry tests add entries directly or have them loaded from files, then look at the
 * key, kind and lines of the result. Files come from a temporary folder that the disk tests build
 * for themselves, and the registry reaches them through its own Path member. The last test uses no
 * files: it pushes and pops frames and watches the current line.
 */
#include "interpreter/run/ContextCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/run/SubsCls.h"
#include "interpreter/source/SubsPathCls.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <memory>

using Interpreter::SubsCls;

namespace
{
    // Members are built in order of declaration, so temp must stay above root, which takes its
    // name from it. The destructor body runs before the members go, so the folder is removed
    // before temp cleans up.
    struct Folder
    {
        juce::TemporaryFile temp;
        juce::File root { temp.getFile() };
        Folder() { root.createDirectory(); }
        ~Folder() { root.deleteRecursively(); }
        std::wstring Path (const char* sub = nullptr) const
        {
            // The wide pointer belongs to a temporary string; building the std::wstring in the
            // return copies the text before that string dies.
            return (sub != nullptr ? root.getChildFile (sub) : root).getFullPathName().toWideCharPointer();
        }
        void Write (const char* name, const std::string& text) const
        {
            const juce::File f = root.getChildFile (name);
            f.getParentDirectory().createDirectory();
            // The framework deletes a file given no data; an empty file must exist.
            std::unique_ptr<juce::FileOutputStream> out (f.createOutputStream());
            ASSERT_TRUE (out != nullptr && out->openedOk());
            // An output stream on an existing file starts at its end, so without the rewind and
            // truncate a second write would append.
            out->setPosition (0);
            out->truncate();
            out->write (text.data(), text.size());
        }
    };
}

TEST (InterpSubs, NamesAreKeyedInLowerCaseAndKeepTheirFirstSpelling)
{
    SubsCls subs;
    SubsCls::Data* first = subs.Add ("Probe", SubsCls::kindProgramSub, nullptr, 7);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (subs.Add ("PROBE", SubsCls::kindProgramSub, nullptr, 9), nullptr);
    EXPECT_EQ (subs.GetCount(), 1);
    EXPECT_EQ (first->Name, "Probe");
    EXPECT_EQ (first->StartLine, 7);
    EXPECT_EQ (subs.Find ("pRoBe", SubsCls::kindProgramSub), first);
    EXPECT_EQ (subs.Find ("probe", SubsCls::kindLabel), nullptr);
    // Unlike Find, Remove does not fold case: it wants the key as stored, in lower case.
    EXPECT_FALSE (subs.Remove ("Probe"));
    EXPECT_TRUE (subs.Remove ("probe"));

    // Names known as any other kind are never searched on disk.
    for (int kind : { 0, 1, 2, 3, 4 })
    {
        SubsCls s;
        s.Add ("x", kind, nullptr, 0);
        EXPECT_EQ (s.FindOrLoad ("x", L".sub", {}), nullptr) << kind;
    }
}

TEST (InterpSubs, SearchPathOrderAndRelativeFolders)
{
    Folder f;
    f.Write ("A/x.sub", "G0 X1\n");
    f.Write ("B/x.sub", "G0 X2\n");
    f.Write ("Local/x.sub", "G0 X3\n");

    Interpreter::SubsPathCls path;
    path.BaseFolder = f.Path();
    path.AddText (L"./A\n.B\n../C");
    // One leading dot gives way to the base folder and a single slash: "../C" leaves "./C" and
    // becomes base/./C. C was never created, so resolving does not need the folder to exist.
    EXPECT_EQ (path.ResolveFolder (L"./A"), f.Path() + L"/A");
    EXPECT_EQ (path.ResolveFolder (L".B"), f.Path() + L"/B");
    EXPECT_EQ (path.ResolveFolder (L"../C"), f.Path() + L"/./C");
    EXPECT_EQ (path.ResolveFolder (L"/abs"), L"/abs");

    std::wstring found;
    ASSERT_TRUE (path.FindFile (L"x.sub", {}, found));
    EXPECT_EQ (found, f.Path() + L"/A/x.sub");
    ASSERT_TRUE (path.FindFile (L"x.sub", f.Path ("Local"), found)); // the folder argument comes first
    EXPECT_EQ (found, f.Path ("Local") + L"/x.sub");
    // A failed search must also clear the path left over from the previous hit.
    EXPECT_FALSE (path.FindFile (L"none.sub", {}, found));
    EXPECT_TRUE (found.empty());
}

TEST (InterpSubs, NumberedFilesAndFileSizes)
{
    Folder f;
    f.Write ("o10001.gcode", "G0 X9\n");
    f.Write ("O1000.gcode", "G0 X8\n");
    // Where the file system ignores case this overwrites O1000.gcode, so the text is G0 X1 there
    // too. o10001 checks that the number is matched whole.
    f.Write ("o1000.gcode", "G0 X1\n");
    f.Write ("empty.sub", "");
    f.Write ("one.sub", "G");
    f.Write ("two.sub", "G0");

    SubsCls subs;
    subs.Path.AddText (f.Path());

    SubsCls::Data* numbered = subs.FindOrLoadNumbered (1000, L".gcode");
    ASSERT_NE (numbered, nullptr);
    EXPECT_EQ (numbered->Kind, SubsCls::kindText);
    EXPECT_EQ (numbered->Lines->GetLine (0), "G0 X1");
    EXPECT_EQ (subs.Lookup ("o1000"), numbered);

    // At most one byte of text: an empty entry on the first lookup, nothing on later ones.
    SubsCls::Data* empty = subs.FindOrLoad ("empty", L".sub", {});
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->Kind, SubsCls::kindEmpty);
    EXPECT_EQ (empty->Lines, nullptr);
    EXPECT_EQ (subs.FindOrLoad ("empty", L".sub", {}), nullptr);
    subs.FindOrLoad ("one", L".sub", {});
    EXPECT_EQ (subs.Lookup ("one")->Kind, SubsCls::kindEmpty);
    ASSERT_NE (subs.FindOrLoad ("two", L".sub", {}), nullptr);
    EXPECT_EQ (subs.Lookup ("two")->Kind, SubsCls::kindText);

    // The simulation's registry hands its entries to the program's runner.
    SubsCls program;
    program.Add ("old", SubsCls::kindLabel, nullptr, 1);
    // Four entries move: o1000, empty, one and two. The receiver's old ones are dropped, and the
    // same pointer is found afterwards, so entries change owner without being copied.
    EXPECT_EQ (program.TakeEntries (&subs), 4);
    EXPECT_EQ (subs.GetCount(), 0);
    EXPECT_EQ (program.Lookup ("old"), nullptr);
    EXPECT_EQ (program.Lookup ("o1000"), numbered);
    EXPECT_EQ (program.TakeEntries (nullptr), 0);
    EXPECT_EQ (program.GetCount(), 0);
}

TEST (InterpSubs, TheSearchPathFromTheSettings)
{
    Folder f;
    f.root.getChildFile ("Scripts").createDirectory();

    Interpreter::SubsPathCls path;
    path.BuildFromSettings (f.Path(), L"./Scripts\n../../Samples/Sub\n");
    // Scripts, then the profile folder itself (the empty last line); Scripts is not added twice.
    ASSERT_EQ (path.GetCount(), 2);
    EXPECT_EQ (path.GetAt (0), f.Path ("Scripts"));
    EXPECT_EQ (path.GetAt (1), f.Path());
    EXPECT_EQ (path.BaseFolder, f.Path());

    // A rebuild replaces the earlier list, so the count falls from 2 to 1.
    path.BuildFromSettings (f.Path(), L"missing");
    ASSERT_EQ (path.GetCount(), 1);
    EXPECT_EQ (path.GetAt (0), f.Path ("Scripts")); // appended whether it exists or not
}

TEST (InterpSubs, CallFrames)
{
    Interpreter::ContextCls calls;
    EXPECT_EQ (calls.GetCurrent(), nullptr);
    EXPECT_EQ (calls.GetFirst(), nullptr);
    calls.Pop();
    calls.NextLine();

    calls.Push ({}, nullptr, nullptr, 0);
    calls.Push ("sub", nullptr, nullptr, 5);
    // Two frames share a name here; the lookup by name must return the innermost, and it compares
    // case exactly.
    auto* inner = calls.Push ("sub", nullptr, nullptr, 9);
    EXPECT_EQ (calls.GetAt (-1), nullptr);
    EXPECT_EQ (calls.GetAt (3), nullptr);
    EXPECT_EQ (calls.FindByName ("sub"), inner);
    EXPECT_EQ (calls.FindByName ("SUB"), nullptr);
    calls.NextLine();
    EXPECT_EQ (inner->Line, 10);
    EXPECT_FALSE (inner->HasSavedState());
    calls.Pop();
    EXPECT_EQ (calls.GetCurrent()->Line, 5);
}
