/*
 * Checks script dialogs from the reading of their comments to the values they leave in parameters.
 * Most tests send comments through Host: dlgname sets the header, dlg adds an item, and dlgshow
 * either assigns values at once or, with a command sink, queues a record. Items gather in
 * features.Dialog until the next dlgname or ResetRun and survive dlgshow, so the order of the
 * lines matters. The confirmation test drives DlgDataCls directly, with maps in place of the
 * interpreter's parameter tables.
 */
#include "FeatureFixture.h"

#include "interpreter/run/CommentCommandTable.h"

#include <map>

#include <cmath>

using FeatureTest::Host;
using namespace Interpreter;

namespace
{
    // Reads a named local; NaN means that nothing has set it.
    double Local (Host& h, const char* name) { return h.locals.GetValue (name, true, true, -1); }
}

TEST (FeatDialog, DefinitionAndSimulationDefaults)
{
    Host h;
    ASSERT_EQ (h.exec ("(dlgname,Setup,opt=1,w=400,h=x,bw=90 ,bh = 30,bh=31)"), 0);
    ASSERT_EQ (h.exec ("(dlg,Depth,def=2,min=0,max=10,dec=1)"), 0);
    EXPECT_EQ (h.features.Dialog.GetTitle(), "Setup");
    EXPECT_EQ (h.features.Dialog.options, 1);
    EXPECT_EQ (h.features.Dialog.width, 400);
    EXPECT_EQ (h.features.Dialog.height, 0);        // "x" does not read
    EXPECT_EQ (h.features.Dialog.buttonWidth, 90);
    EXPECT_EQ (h.features.Dialog.buttonHeight, 31);  // "bh = 30" is no option: the letters differ

    DlgDataCls::Item* item = h.features.Dialog.GetItem (0);
    ASSERT_NE (item, nullptr);
    // Without param= the name is derived from the label, in lower case.
    EXPECT_EQ (item->param, "depth");
    EXPECT_EQ (item->def, 2.0);
    EXPECT_EQ (item->min, 0.0);
    EXPECT_EQ (item->max, 10.0);
    EXPECT_EQ (item->decimals, 1);
    EXPECT_EQ (h.features.Dialog.GetItem (1), nullptr);
    EXPECT_EQ (h.features.Dialog.GetItem (-1), nullptr);

    ASSERT_EQ (h.exec ("(dlgshow)"), 0);
    // No command sink here, so dlgshow acts as if the dialog had been confirmed with its defaults.
    EXPECT_EQ (Local (h, "depth"), 2.0);
    EXPECT_TRUE (h.records().empty());

    // With the engine attached the dialog is queued and nothing is set now.
    Host live;
    // Has to be set before dlgshow, which chooses between assigning and queueing.
    live.handlers.cmdSink = true;
    live.exec ("(dlg,Depth,def=2)");
    live.exec ("(dlgshow)");
    ASSERT_EQ (live.records().size(), 1u);
    EXPECT_EQ (live.records()[0].comment.kind, commentDialogShow);
    EXPECT_TRUE (std::isnan (Local (live, "depth")));
}

TEST (FeatDialog, ItemOptions)
{
    Host h;
    h.mainFile = L"/programs/part.nc";
    // Mixes good and unreadable values in one item, to show that a bad option leaves its own
    // default and does not stop those after it.
    h.exec ("(dlg,Depth,param= z_depth ,dec=abc,def=2*3,max='7',x=10,y=-5,w=80,h=x,color=#ff00ff,setunitsX,stored)");
    DlgDataCls::Item* item = h.features.Dialog.GetItem (0);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->param, "z_depth");
    EXPECT_EQ (item->decimals, 3);                  // dec=abc leaves the default
    EXPECT_EQ (item->def, 6.0);                     // evaluated
    EXPECT_EQ (item->max, 7.0);                     // quotes removed
    EXPECT_EQ (item->x, 10);
    EXPECT_EQ (item->y, -5);
    EXPECT_EQ (item->w, 80);
    // "h=x" does not read as a number, so the height stays automatic.
    EXPECT_EQ (item->h, DlgDataCls::autoLayout);
    EXPECT_EQ (item->colour, 0xff00ff);
    EXPECT_TRUE (item->setUnits);                   // five letters decide
    // "stored" passes in the same way as "setunitsX": its first five letters are "store".
    EXPECT_TRUE (item->store);
    // The item takes the main file name from the host when it is defined.
    EXPECT_EQ (item->path, L"/programs/part.nc");

    h.exec ("(dlg,Mode|Off|On,typ=checkbox,def=2)");
    h.exec ("(dlg,Note text,typ=label)");
    h.exec ("(dlg,data::MeasureHole,typ=image)");
    h.exec ("(dlg,)");
    // The empty "(dlg,)" counts as an item too, with an empty parameter name.
    EXPECT_EQ (h.features.Dialog.GetCount(), 5);
    EXPECT_EQ (h.features.Dialog.GetItem (1)->type, dlgCheckbox);
    EXPECT_EQ (DlgDataCls::SplitLabel (h.features.Dialog.GetItem (1)->label),
               (std::vector<std::string> { "Mode", "Off", "On" }));
    // A bar inside quotes does not split, and the quotes stay in the part.
    EXPECT_EQ (DlgDataCls::SplitLabel ("Pick|\"a|b\"|c"), (std::vector<std::string> { "Pick", "\"a|b\"", "c" }));
    EXPECT_EQ (h.features.Dialog.GetItem (2)->type, dlgLabel);
    EXPECT_EQ (h.features.Dialog.GetItem (3)->type, dlgImage);
    EXPECT_EQ (h.features.Dialog.GetItem (4)->param, "");

    h.exec ("(dlgshow)");
    // Each bar of "Mode|Off|On" becomes an underscore, and def=2 arrives unchanged although the
    // item is a checkbox.
    EXPECT_EQ (Local (h, "mode_off_on"), 2.0);    // the param comes from the whole label
    EXPECT_TRUE (std::isnan (Local (h, "note_text")));  // labels have no value
}

TEST (FeatDialog, ParamsFieldsAndQuotes)
{
    // Letters become lower case, and each character that cannot stay becomes its own underscore:
    // the comma and the blank give two.
    EXPECT_EQ (DlgDataCls::DeriveParam ("Tool length, mm"), "tool_length__mm");
    // Works byte by byte: the blank and the two UTF-8 bytes of the last letter give three
    // underscores. Hyphens, digits and underscores stay.
    EXPECT_EQ (DlgDataCls::DeriveParam ("X-Offset_2 \xc3\xa9"), "x-offset_2___");
    // Gives three fields, trimmed of outer blanks. In the last, the double quote opens, the
    // apostrophe closes and the next double quote opens again, so the comma before f is still
    // quoted and ",f" stays in that field.
    EXPECT_EQ (DlgDataCls::SplitFields ("a, 'b,c' ,\"d,'e\",f"),
               (std::vector<std::string> { "a", "'b,c'", "\"d,'e\",f" }));   // any quote closes
    // Empty text is one empty field, not an empty list.
    EXPECT_EQ (DlgDataCls::SplitFields (""), (std::vector<std::string> { "" }));
}

TEST (FeatDialog, GlobalStoredAndCallFrameValues)
{
    Host h;
    // A global name keeps a finite value, or takes def.
    h.state().parameters.SetValue ("_probe_speed", true, true, 50, -1, 1, 0, 0);
    // The leading underscore makes the name global: its value goes to the state's parameters and
    // not to the locals, as the last check here confirms.
    h.exec ("(dlg,_probe_speed,def=100)");
    h.exec ("(dlg,_fresh,def=7)");
    h.exec ("(dlgshow)");
    EXPECT_EQ (h.state().parameters.GetValue ("_probe_speed", true, true, -1), 50.0);
    EXPECT_EQ (h.state().parameters.GetValue ("_fresh", true, true, -1), 7.0);
    EXPECT_TRUE (std::isnan (Local (h, "_probe_speed")));

    // A stored item: the parameter wins over the stored value, the stored value over def.
    Host s;
    // The title is part of the key of a stored value: "Setup" and "offset" give "Setup,offset".
    s.exec ("(dlgname,Setup)");
    s.exec ("(dlg,Offset,store,def=1)");
    // Neither a parameter nor a stored value exists yet, so def is used, and it is written to
    // both.
    s.exec ("(dlgshow)");
    EXPECT_EQ (Local (s, "offset"), 1.0);
    EXPECT_EQ (s.state().GetStoredValue ("Setup,offset"), 1.0);

    s.state().SetStoredValue ("Setup,offset", 4.0);
    // The local still holds 1 from the first show and would win over the stored 4.
    s.locals.Clear();
    s.exec ("(dlgshow)");
    EXPECT_EQ (Local (s, "offset"), 4.0);

    s.locals.SetValue ("offset", true, true, 9, -1, 1, 0, 0);
    s.exec ("(dlgshow)");
    EXPECT_EQ (Local (s, "offset"), 9.0);
    // The parameter that won is written back, replacing the stored 4.
    EXPECT_EQ (s.state().GetStoredValue ("Setup,offset"), 9.0);
}

TEST (FeatDialog, HeaderClearsAndTheTitleFallsBackToTheProgramName)
{
    Host h;
    h.exec ("(dlgname,Setup,opt=1,w=400)");
    h.exec ("(dlg,Depth)");
    // Without a comma the title stays, while items and options go back to their defaults.
    h.exec ("(dlgname)");
    EXPECT_EQ (h.features.Dialog.GetTitle(), "Setup");
    EXPECT_EQ (h.features.Dialog.GetCount(), 0);
    EXPECT_EQ (h.features.Dialog.options, 0);
    EXPECT_EQ (h.features.Dialog.width, 0);
    EXPECT_EQ (h.features.Dialog.buttonWidth, 70);

    // With the comma an empty title is set, which lets dlgshow take the program name instead.
    h.exec ("(dlgname,)");
    EXPECT_EQ (h.features.Dialog.GetTitle(), "");
    h.exec ("(name,Bracket)");
    h.exec ("(dlgshow)");
    EXPECT_EQ (h.features.Dialog.GetTitle(), "Bracket");

    // A new run clears the items but keeps the title.
    h.exec ("(dlg,Depth)");
    h.features.ResetRun();
    EXPECT_EQ (h.features.Dialog.GetCount(), 0);
    EXPECT_EQ (h.features.Dialog.GetTitle(), "Bracket");
}

TEST (FeatDialog, ConfirmedValuesConvertUnitsButStoreWhatWasEntered)
{
    struct Access : DlgDataCls::ParameterAccess
    {
        // The getters ask count first because operator[] would insert a zero entry on a read, and
        // the checks below count keys.
        std::map<std::string, double> globals, locals, stored;
        // Changed between confirmations to try both directions of the conversion.
        bool programInch = true, displayInch = false;
        double GetGlobal (const std::string& n) override { return globals.count (n) ? globals[n] : NAN; }
        void SetGlobal (const std::string& n, double v) override { globals[n] = v; }
        double GetLocal (const std::string& n) override { return locals.count (n) ? locals[n] : NAN; }
        void SetLocal (const std::string& n, double v) override { locals[n] = v; }
        double GetStored (const std::string& k) override { return stored.count (k) ? stored[k] : NAN; }
        void SetStored (const std::string& k, double v) override { stored[k] = v; }
        bool ProgramUnitsInch() override { return programInch; }
        bool DisplayUnitsInch() override { return displayInch; }
    } access;

    DlgDataCls dialog;
    dialog.SetTitle ("Feeds");
    dialog.DefineItem ("Speed,setunits,store", {}, nullptr);
    dialog.DefineItem ("_g,setunits", {}, nullptr);
    dialog.DefineItem ("Caption,typ=label", {}, nullptr);

    // 254 is entered in millimetres for a program in inches: the parameter gets 254 / 25.4 = 10,
    // the store keeps 254.
    dialog.ConfirmItem (*dialog.GetItem (0), 254, access);
    EXPECT_DOUBLE_EQ (access.locals["speed"], 10.0);
    EXPECT_EQ (access.stored["Feeds,speed"], 254.0);

    access.programInch = false;
    access.displayInch = true;
    // The other way round: 2 inches for a metric program give 2 * 25.4 = 50.8. This item has no
    // store option, so no key appears.
    dialog.ConfirmItem (*dialog.GetItem (1), 2, access);
    EXPECT_DOUBLE_EQ (access.globals["_g"], 50.8);
    EXPECT_EQ (access.stored.count ("Feeds,_g"), 0u);

    dialog.ConfirmItem (*dialog.GetItem (2), 5, access);
    EXPECT_EQ (access.locals.count ("caption"), 0u);

    // The engine's copy outlives a new definition that the interpreter begins.
    DlgDataCls::Definition shown = dialog.GetDefinition();
    dialog.DefineHeader ("Other,w=300");
    dialog.DefineItem ("Width", {}, nullptr);
    ASSERT_EQ (shown.items.size(), 3u);
    EXPECT_EQ (shown.title, "Feeds");
    EXPECT_EQ (shown.buttonWidth, 70);
    // With equal units setunits converts nothing, so the 7 below arrives as 7.
    access.programInch = access.displayInch = false;
    // Works from the copy alone: the key is still "Feeds,speed" although the dialog's title is now
    // "Other".
    DlgDataCls::Confirm (shown.title, shown.items[0], 7, access);
    EXPECT_EQ (access.stored["Feeds,speed"], 7.0);
    EXPECT_EQ (access.locals["speed"], 7.0);
    EXPECT_EQ (dialog.GetDefinition().items.size(), 1u);
}
