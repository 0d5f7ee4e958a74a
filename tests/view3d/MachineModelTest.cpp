// The machine model of "3dObj.txt": reading the XML with its inherited
// property blocks, writing it back, the part transform, and the model drawn
// in the view where the machine position moves it.
#include "ViewFixture.h"
#include "support/TempFolder.h"
#include "view3d/model/Obj3d.h"

using namespace View3DTest;

namespace
{
// juce::parseXML gives a null pointer for text that is not well formed, and the callers
// dereference the result unchecked, so only well-formed text belongs here.
std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    return juce::parseXML (juce::String (text));
}

// The gaps matter as much as the values: World has neither Z nor A, the outer assembly has an
// offset but no colour, and the gantry has a colour but no offset. Filling one of them in would
// take away a case that the first test checks.
const char* const machine = R"(<Object>
  <World X="0" Y="1"/>
  <Color Value="ff0000ff"/>
  <Assembly Name="machine">
    <Offset X="1" Y="0" Z="0"/>
    <Items>
      <Part Name="table"><Cuboid X="0" Y="0" Z="-5" L="10" W="20" H="5"/></Part>
      <Assembly Name="gantry">
        <Position X="1" Y="0" Z="0"/>
        <Rotation A="1" CY="50"/>
        <Color Value="ff00ff00"/>
        <Items>
          <Part Name="spindle" Enable="0"><Cylinder X="0" Y="0" Z="0" R1="3" L="10" A="2"/><Offset X="5" Y="0" Z="0"/></Part>
          <Part Name="ball"><Sphere X="0" Y="0" Z="0" R="2"/><Color Value="ffff0000"/></Part>
          <Part Name="file"><Filename Value="part.stl"/><Cuboid L="1" W="1" H="1"/></Part>
          <Unknown/>
        </Items>
      </Assembly>
    </Items>
  </Assembly>
</Object>)";
} // namespace

TEST (MachineModel, ReadsTheTreeWithInheritedProperties)
{
    Obj3d::RootCls root;
    auto doc = xml (machine);
    ASSERT_TRUE (root.FromXml (*doc));
    EXPECT_EQ (root.worldMarkers[1], 1.0);
    const auto& top = root.GetAssembly();
    ASSERT_EQ (top.GetCount(), 2);
    // The casts check the kind of each node as well as its place, since children keep the order of
    // the document.
    auto* table = dynamic_cast<Obj3d::PartCls*> (top.GetChild (0));
    auto* gantry = dynamic_cast<Obj3d::AssemblyCls*> (top.GetChild (1));
    ASSERT_TRUE (table != nullptr && gantry != nullptr);
    EXPECT_EQ (table->GetGeometry(), Obj3d::PartCls::cuboid);
    EXPECT_EQ (table->GetProperties().colour.getARGB(), 0xff0000ffu) << "the root's colour";
    EXPECT_TRUE (table->GetProperties().offsetSet) << "the assembly's offset";
    EXPECT_EQ (gantry->GetPositionFactors().x, 1.0);
    EXPECT_EQ (gantry->GetRotationFactors().x, 1.0);
    EXPECT_EQ (gantry->GetRotationCentre().y, 50.0);
    // The gantry's Items hold four elements, three parts and Unknown.
    ASSERT_EQ (gantry->GetCount(), 3) << "unknown elements make no node";
    auto* spindle = dynamic_cast<Obj3d::PartCls*> (gantry->GetChild (0));
    auto* ball = dynamic_cast<Obj3d::PartCls*> (gantry->GetChild (1));
    auto* file = dynamic_cast<Obj3d::PartCls*> (gantry->GetChild (2));
    EXPECT_FALSE (spindle->IsEnabled());
    EXPECT_EQ (spindle->GetProperties().colour.getARGB(), 0xff00ff00u) << "the nearer colour wins";
    // Adding the two offsets would give 1 + 5 = 6.
    EXPECT_EQ (spindle->GetProperties().offset.x, 5.0) << "its own offset replaces the assembly's";
    EXPECT_EQ (ball->GetProperties().colour.getARGB(), 0xffff0000u);
    // Neither the ball nor the gantry has an offset, so the value 1 comes down through two levels.
    EXPECT_EQ (ball->GetProperties().offset.x, 1.0);
    EXPECT_EQ (file->GetGeometry(), Obj3d::PartCls::stlFile) << "a file part even with a cuboid";

    // Written and read again, the same tree.
    auto written = root.ToXml();
    Obj3d::RootCls again;
    ASSERT_TRUE (again.FromXml (*written));
    EXPECT_EQ (again.ToXml()->toString(), written->toString());
    // The text read at the start had no Z. The writer puts Z in all the same, but leaves A out.
    EXPECT_TRUE (written->getChildByName ("World")->hasAttribute ("Z"));
    EXPECT_FALSE (written->getChildByName ("World")->hasAttribute ("A"));

    // Another document name leaves the model empty; a file without World keeps the markers.
    EXPECT_FALSE (again.FromXml (*xml ("<Machine/>")));
    ASSERT_TRUE (again.FromXml (*xml ("<Object><Assembly/></Object>")));
    EXPECT_EQ (again.GetAssembly().GetCount(), 0);
    // The marker dates from the reading of the written tree. It has outlived both the refused
    // document and the one without World.
    EXPECT_EQ (again.worldMarkers[1], 1.0);
}

TEST (MachineModel, AModelFileTheParserCannotReadSafelyIsRefusedAndTheModelKept)
{
    // The model file is outside text: elements nested hundreds of thousands
    // deep would overflow the parser's stack, and a processing instruction
    // with text after it would keep it going round.
    CorvantixTest::TempFolder folder;
    const auto file = folder.File ("3dObj.txt");
    ASSERT_TRUE (file.replaceWithText (machine));
    Obj3d::RootCls root;
    // This load must succeed, or the comparisons below would only show that an empty model stays
    // empty.
    ASSERT_TRUE (root.Load (file));
    const auto before = root.ToXml()->toString();
    for (const juce::String& text : { "<Object>" + juce::String::repeatedString ("<Assembly>", 300000) + "</Object>",
                                      juce::String ("<Object><World X=\"1\"/><?pi?>x</Object>") })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // The message is cut to 40 characters because the nested text is about three million long.
        EXPECT_FALSE (root.Load (file)) << text.substring (0, 40);
        // The second text sets World X to 1 where the loaded model has 0, so a refused file that
        // had been applied in part would show here.
        EXPECT_EQ (root.ToXml()->toString(), before);
    }
}

TEST (MachineModel, PartTransformAndMissingValues)
{
    struct Case
    {
        const char* part;
        VECTOR in, want;
    };
    // The second case fixes the order offset, scale, translation: (1 + 1) * 2 + 5 = 9, while
    // scaling before the offset would give 1 * 2 + 1 + 5 = 8. An empty Scale element counts as 0
    // and collapses the part onto the origin, but with no Scale element at all the size stays.
    // Orientation is in radians: a quarter turn about X takes Y to Z.
    const Case cases[] = {
        { R"(<Part><Sphere R="1"/><Scale/></Part>)", { 3, 4, 5 }, { 0, 0, 0 } },
        { R"(<Part><Sphere R="1"/><Offset X="1"/><Scale Value="2"/><Translation X="5"/></Part>)", { 1, 0, 0 }, { 9, 0, 0 } },
        { R"(<Part><Sphere R="1"/><Orientation X="1.5707963267948966"/></Part>)", { 0, 1, 0 }, { 0, 0, 1 } },
        { R"(<Part><Sphere R="1"/></Part>)", { 1, 2, 3 }, { 1, 2, 3 } },
    };
    for (const auto& c : cases)
    {
        // Without a parent the part inherits nothing, so each case depends on its own text alone.
        Obj3d::PartCls part (nullptr);
        ASSERT_TRUE (part.FromXml (*xml (c.part)));
        MeshVertices v { MakeMeshVertex ((float) c.in.x, (float) c.in.y, (float) c.in.z, 0, 1, 0) };
        part.TransformVertices (v);
        EXPECT_NEAR (v[0].x, c.want.x, 1e-6) << c.part;
        EXPECT_NEAR (v[0].y, c.want.y, 1e-6) << c.part;
        EXPECT_NEAR (v[0].z, c.want.z, 1e-6) << c.part;
    }
    // No colour anywhere: transparent black.
    Obj3d::PartCls plain (nullptr);
    plain.FromXml (*xml (R"(<Part><Cylinder R1="2"/></Part>)"));
    EXPECT_EQ (plain.GetProperties().colour.getARGB(), 0u);
}

//==============================================================================
namespace
{
struct ModelSource : TestSource
{
    juce::File GetProfileFolder() override { return folder; }
    juce::File folder;
};

class MachineModelView : public ViewFixture
{
protected:
    // ViewFixture::SetUp calls this while it makes the view. The member already exists then, as it
    // is constructed with the fixture.
    ViewSceneSource* GetSource() override { return &modelSource; }

    void SetUp() override
    {
        // A green block on the table that moves with X, and a red one fixed.
        profile.Folder().getChildFile ("3dObj.txt").replaceWithText (R"(<Object>
  <Assembly>
    <Items>
      <Part><Cuboid X="-25" Y="-5" Z="-5" L="10" W="10" H="5"/><Color Value="ffff0000"/></Part>
      <Assembly><Position X="1"/><Items>
        <Part><Cuboid X="0" Y="-5" Z="-5" L="10" W="10" H="5"/><Color Value="ff00ff00"/></Part>
        <Part><Filename Value="../outside.stl"/></Part>
      </Items></Assembly>
    </Items>
  </Assembly>
</Object>)");
        // The file and the folder are set before the base SetUp, because that is where the view is
        // made and given its source.
        modelSource.folder = profile.Folder();
        ViewFixture::SetUp();
        auto& s = MySettings;
        // With the other displays off, the pixels probed below show the model or the background.
        s.displayGrid = s.displayLimits = s.displayAxesLines = s.displayAxesCenter = s.displayExtents = s.displayPosition = 0;
        s.displayObjects = 1;
        view->Recreate();
        Frame (0, 0, 80.0f);
    }

    CorvantixTest::TempFolder profile;
    // The view keeps working with this source until ViewFixture::TearDown destroys it, which
    // happens before the members of this class go.
    ModelSource modelSource;
};

// Green has to pass 60 and lead red by more than 30 instead of matching ff00ff00, so a shaded face
// still counts. A point outside the image reads as transparent black and gives false.
bool greenAt (const juce::Image& image, juce::Point<int> p)
{
    const auto c = image.getPixelAt (p.x, p.y);
    return c.getGreen() > 60 && c.getGreen() > c.getRed() + 30;
}
} // namespace

TEST_F (MachineModelView, ModelMovesWithTheMachinePosition)
{
    modelSource.inputs.machine = POSITION (0, 0, 0);
    auto image = Render();
    // The moving block spans X 0 to 10 at machine position 0, so 5 is its middle and 25 is well
    // clear of it.
    EXPECT_TRUE (greenAt (image, PixelOf (5, 0, 0)));
    EXPECT_FALSE (greenAt (image, PixelOf (25, 0, 0)));
    const auto red = image.getPixelAt (PixelOf (-20, 0, 0).x, PixelOf (-20, 0, 0).y);
    EXPECT_GT (red.getRed(), red.getGreen() + 30) << red.toString();
    EXPECT_TRUE (CorvantixTest::MatchesReference (image, "view3d/model.png", { 40, width * height / 100 }));
    // The machine at X 20: the moving block follows, the fixed one stays.
    modelSource.inputs.machine = POSITION (20, 0, 0);
    image = Render();
    EXPECT_FALSE (greenAt (image, PixelOf (5, 0, 0)));
    // The position factor 1 times X 20 shifts the block to X 20 to 30.
    EXPECT_TRUE (greenAt (image, PixelOf (25, 0, 0)));
    // A part file outside the model folder is refused and named.
    const auto problems = view->GetRenderer().GetModelProblems();
    // Several frames have been drawn by now, yet the refused file is listed once.
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("outside.stl"));
    // Hidden objects draw no model.
    MySettings.displayObjects = 0;
    image = Render();
    // The machine still stands at X 20, where this same pixel was green before the objects were
    // hidden.
    EXPECT_FALSE (greenAt (image, PixelOf (25, 0, 0)));
}
