// The system report of the log window: the makers of network cards from a
// registry file in the IEEE format (a small fixture, CRLF lines, a block
// named twice), the USB and HID lines, the firmware line, the Device section
// without a controller, the saved report with its five headers, and the
// scrolling of the section buttons.
#include "controllers/hid/FakeHidBackend.h"
#include "controllers/hid/HidManager.h"
#include "globals/MyGlobalsCls.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "windows/log/Comp_Log.h"
#include "windows/log/OuiTable.h"
#include "windows/log/SystemReport.h"

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
// Checks the text of the system report piece by piece, from the maker lookup through the USB, HID
// and firmware lines to the whole saved file. Most tests hand filled-in structs straight to the
// static functions of SystemReport, while two drive a complete Comp_Log through its sections.
// Makers come from one small fixture file, so the expected names do not depend on a registry
// installed on the machine. The last test puts a view into the global MyGlobals, which outlives
// the test, and has to take it out again.
const juce::File fixture() { return juce::File (std::string (CORVANTIX_TEST_DATA_DIR) + "/windows/oui-fixture.txt"); }

// Missing bytes stay zero because the array starts cleared; the list must not hold more than six.
juce::MACAddress mac (std::initializer_list<uint8_t> bytes)
{
    uint8_t b[6] {};
    int i = 0;
    for (auto v : bytes)
        b[i++] = v;
    return juce::MACAddress (b);
}

class SystemReport_ : public CorvantixTest::LookFixture {};

// The editor gives no public access to its viewport, so it is found by type among the direct
// children. The result is null if there is none, which the scrolling test asserts before using it.
juce::Viewport* viewportOf (juce::TextEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* v = dynamic_cast<juce::Viewport*> (child))
            return v;
    return nullptr;
}
} // namespace

TEST (OuiRegistry, PrefixesFindTheirFirstEntryInTheFile)
{
    // 0x123456 has no entry in the fixture. An unknown prefix is left out of the map instead of
    // getting an empty name, hence two results for three prefixes.
    const auto found = OuiTable::LookUp (fixture(), { 0x001A2B, 0xA4BB6D, 0x123456 });
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found.at (0x001A2B), "Ayecom Technology Co., Ltd.") << "the first entry of a block wins";
    EXPECT_EQ (found.at (0xA4BB6D), "Dell Inc.");
    EXPECT_TRUE (OuiTable::LookUp (juce::File ("/nonexistent/oui.txt"), { 0x001A2B }).empty());

    uint32_t prefix = 0;
    juce::String name;
    // A block also has a "(base 16)" line with the same prefix. Only the "(hex)" line counts as an
    // entry.
    EXPECT_FALSE (OuiTable::ParseEntryLine ("001A2B     (base 16)\t\tAyecom", prefix, name));
    EXPECT_FALSE (OuiTable::ParseEntryLine ("00-1A-2G   (hex)\t\tBad digit", prefix, name));
    // Digits may be lower case, and the first pair becomes the highest byte: fc-0a-81 gives
    // 0xFC0A81.
    EXPECT_TRUE (OuiTable::ParseEntryLine ("fc-0a-81   (hex)\t\tLower Case", prefix, name));
    EXPECT_EQ (prefix, 0xFC0A81u);
    EXPECT_EQ (name, "Lower Case");
}

TEST_F (SystemReport_, NetworkCardsShowTheirMACAndMaker)
{
    juce::StringArray lines;
    // The first three bytes pick the maker: 00-1a-2b is looked up as 0x001A2B. 02-00-00 is not in
    // the fixture, so that line has to end right after the address, without trailing spaces.
    juce::Array<juce::MACAddress> cards { mac ({ 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e }), mac ({ 0x02, 0, 0, 0, 0, 1 }) };
    SystemReport::WriteNetworkCards (lines, nullptr, cards, fixture());
    EXPECT_EQ (lines, juce::StringArray ({ "Network card MAC addresses:", "  00-1a-2b-3c-4d-5e  Ayecom Technology Co., Ltd.",
                                           "  02-00-00-00-00-01", "" }));
}

TEST_F (SystemReport_, UsbLinesNameTheDeviceAndAControllerThatCannotBeOpened)
{
    UsbDeviceInfo plain;
    plain.vid = 0x046d;
    plain.pid = 0xc077;
    plain.path = "1.4";
    plain.speed = "1.5 Mbit/s (USB LowSpeed)";
    plain.hasHid = true;
    plain.hidProtocols = 2;
    plain.manufacturer = "Logi";
    plain.product = "Mouse";
    EXPECT_EQ (SystemReport::UsbDeviceLine (plain),
               "  VID: 0x046d PID: 0xc077 (1.4) Speed:1.5 Mbit/s (USB LowSpeed), HID (mouse), Manufacturer:Logi, Product:Mouse");

    UsbDeviceInfo controller;
    controller.vid = 0x2121;
    controller.pid = 0x2130;
    controller.kind = 1;
    controller.valid = true;
    controller.serial = "42";
    // The exclamation mark replaces the first of the two leading blanks, so marked and unmarked
    // lines stay aligned. The empty path, maker and product leave no label behind.
    EXPECT_EQ (SystemReport::UsbDeviceLine (controller), "! VID: 0x2121 PID: 0x2130, Serial:42");
    controller.valid = false;
    // This speed must not appear in the line expected below.
    controller.speed = "odd";
    EXPECT_EQ (SystemReport::UsbDeviceLine (controller),
               "  VID: 0x2121 PID: 0x2130, Serial:42 - CONTROLLER NOT AVAILABLE (1)");

    // Value 2 (mouse) was covered above. A value without a name, such as 9, is printed as the
    // number itself.
    for (const auto& [kind, text] : { std::pair<int, const char*> { 1, " (keyboard)" }, { 3, " (keyboard+mouse)" }, { 9, " (9)" } })
    {
        plain.hidProtocols = kind;
        EXPECT_TRUE (SystemReport::UsbDeviceLine (plain).contains (juce::String (", HID") + text));
    }
}

TEST_F (SystemReport_, HidLinesMarkTheDevicesTheProgramHasOpenWithTheirLastReport)
{
    auto owned = std::make_unique<CorvantixTest::FakeHidBackend>();
    // The reference stays usable after the move below, since only the ownership passes to the
    // manager and the backend object stays where it is.
    auto& device = owned->Add (0x1, 0x2, "/dev/hidraw7");
    HidManager manager (std::move (owned));
    // The ids 1 and 2 match the fake device added above, so the manager opens it; the assertion
    // after this keeps the later lines from working on a null device.
    manager.LoadDevicesFromLines ({ "hid: 1, 2", "name: dev", "readsize: 4" });
    ASSERT_NE (manager.FindDevice ("/dev/hidraw7"), nullptr);

    HidInterfaceInfo info;
    info.path = "/dev/hidraw7";
    info.vendorId = 1;
    info.productId = 2;
    info.usagePage = 0xff00;
    info.manufacturer = "Maker";
    info.product = "Panel";
    info.serial = "S1";
    // Opened but not yet polled: the device gets its mark, and the second line says that no report
    // has arrived.
    auto lines = SystemReport::HidDeviceLines (info, manager.FindDevice (info.path));
    EXPECT_EQ (lines, juce::StringArray ({ "! VID: 0x0001 PID: 0x0002, Manufacturer:Maker, Product:Panel, Serial:S1, UP:ff00, Path:/dev/hidraw7",
                                           "     (no buffer)" }));

    device.Queue ({ 0x0a, 0xff, 0x00, 0x10 });
    // Queue only makes the report available. The manager has to poll before the device holds it as
    // its last report.
    manager.PollOnce();
    lines = SystemReport::HidDeviceLines (info, manager.FindDevice (info.path));
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[1], "     (4) 0a ff 00 10");

    // The manager has no device at this path and finds null, so the mark and the buffer line both
    // disappear.
    info.path = "/dev/hidraw9";
    EXPECT_EQ (SystemReport::HidDeviceLines (info, manager.FindDevice (info.path)).size(), 1);
    EXPECT_TRUE (SystemReport::HidDeviceLines (info, nullptr)[0].startsWith ("  VID"));
    manager.Stop();
}

TEST_F (SystemReport_, FirmwareAndDeviceLines)
{
    // With 1 as first argument the date is ignored. Otherwise 0 means no connection, and the
    // decimal digits are split as year, month, day: 20230405 becomes 2023.04.05.
    EXPECT_EQ (SystemReport::HardwareLine (1, 20211115), "  HW: simulation");
    EXPECT_EQ (SystemReport::HardwareLine (7, 0), "  HW: not connected");
    EXPECT_EQ (SystemReport::HardwareLine (7, 20230405), "  HW: 2023.04.05");
    juce::StringArray lines;
    SystemReport::WriteDeviceInfo (lines, nullptr);
    EXPECT_EQ (lines, juce::StringArray ("Device not connected!"));
}

TEST_F (SystemReport_, TheSavedReportHoldsAllFourSectionsWhicheverIsShown)
{
    Comp_Log log (true);
    log.SetOuiRegistry (fixture());
    log.UpdateAppearance();
    log.setSize (600, 400);
    // The shortest section is on view while saving, so the other sections in the file cannot come
    // from the shown text.
    log.ShowSection (Comp_Log::device);
    EXPECT_EQ (log.GetView().getText(), "Device not connected!");

    CorvantixTest::TempFolder folder;
    const auto file = folder.File ("report.txt");
    ASSERT_TRUE (log.SaveReport (file));
    const auto text = file.loadFileAsString();
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray headers;
    for (const auto& l : lines)
        if (l.endsWith ("----------"))
            headers.add (l);
    ASSERT_EQ (headers.size(), 5);
    // Each title is filled up with dashes to one width: "SystemInfo " takes 11 characters and
    // leaves 53 dashes.
    for (const auto& h : headers)
        EXPECT_EQ (h.length(), 64) << h;
    EXPECT_TRUE (headers[0].startsWith ("SystemInfo ---"));
    EXPECT_TRUE (headers[1].startsWith ("USBInfo ---"));
    EXPECT_TRUE (headers[2].startsWith ("HIDInfo ---"));
    EXPECT_TRUE (headers[3].startsWith ("DeviceInfo ---"));
    // The fifth header has no title; it is the closing rule after the four sections.
    EXPECT_EQ (headers[4], juce::String::repeatedString ("-", 64));
    for (const char* expected : { "Files:", "USB devices:", "HID devices:", "Device not connected!", "Timers:",
                                  "Network card MAC addresses:" })
        EXPECT_TRUE (lines.contains (expected)) << expected;
    EXPECT_EQ (log.GetView().getText(), "Device not connected!") << "the shown text stays";
    EXPECT_FALSE (log.SaveReport (folder.File ("missing/folder/report.txt")));
}

TEST_F (SystemReport_, SwitchingSectionsScrollsToTheTopAndRefreshKeepsThePlace)
{
    Comp_Log log (true);
    log.SetOuiRegistry (fixture());
    log.UpdateAppearance();
    log.setSize (500, 150);
    auto& view = log.GetView();
    ASSERT_NE (viewportOf (view), nullptr);
    ASSERT_GT (view.getTextHeight(), 150) << "the Computer section is longer than the view";
    // Otherwise the editor could scroll by itself to keep the caret visible and upset the
    // positions compared below.
    view.setScrollToShowCursor (false);
    viewportOf (view)->setViewPosition (0, 200);
    // Read back instead of assuming 200, because the viewport limits the position to the length of
    // the text.
    const int scrolled = viewportOf (view)->getViewPositionY();
    ASSERT_GT (scrolled, 0);

    // Calls the handler as a click would. A failed ASSERT inside the lambda leaves only the
    // lambda, not the test.
    auto press = [&log] (int id) {
        auto* b = dynamic_cast<MyToolbarButton*> (log.FindToolbarItem (id));
        ASSERT_NE (b, nullptr) << id;
        log.OnToolbarButton (b);
    };
    press (Comp_Log::itemRefresh);
    EXPECT_EQ (viewportOf (view)->getViewPositionY(), scrolled) << "Refresh keeps the scroll position";
    press (Comp_Log::computer);
    EXPECT_EQ (viewportOf (view)->getViewPositionY(), scrolled) << "the current section's button refreshes";
    press (Comp_Log::device);
    EXPECT_EQ (log.GetSection(), Comp_Log::device);
    // The place reached before is not remembered per section: coming back from Device starts at 0
    // again.
    press (Comp_Log::computer);
    EXPECT_EQ (viewportOf (view)->getViewPositionY(), 0) << "another section starts at the top";
}

namespace
{
/** A 3D view as the report sees it, with texts longer than the report shows. */
class FakeViewReport final : public MyGlobalsCls::ViewReport
{
public:
    double GetTimerAverageMicros() override { return 1234.56; }
    double GetFrameAverageMicros() override { return 7.04; }
    juce::String GetGLVendor() override { return "Mesa"; }
    juce::String GetGLRenderer() override { return "llvmpipe (LLVM 15.0.6, 256 bits) and more"; }
    juce::String GetGLVersion() override { return "4.5 (Compatibility Profile) Mesa 22.3.6"; }
    juce::String GetGLExtensions() override { return "GL_ARB_multisample GL_EXT_abgr GL_ARB_texture"; }
    bool HasBindBuffer() override { return true; }
};
} // namespace

TEST_F (SystemReport_, TheViewsTimersAndGLTextsShowOnlyWhileTheApplicationHoldsAView)
{
    // Builds a fresh report on each call, so two calls differ by what MyGlobals holds at that
    // moment.
    const auto report = [] {
        juce::StringArray lines;
        SystemReport::WriteSystemInfo (lines, nullptr, fixture());
        return lines;
    };
    ASSERT_EQ (MyGlobals.GetViewReport(), nullptr);
    const auto without = report();
    EXPECT_FALSE (without.contains ("OpenGL:"));
    for (const auto& line : without)
        EXPECT_FALSE (line.startsWith ("  Gfx:") || line.startsWith ("  Ctx:") || line.startsWith ("  Vendor:")) << line;

    FakeViewReport view;
    MyGlobals.SetViewReport (&view);
    const auto with = report();
    // Taken out before the first assertion that can end the test early; otherwise MyGlobals would
    // keep a pointer to a destroyed local object.
    MyGlobals.SetViewReport (nullptr);

    int usb = -1;
    for (int i = 0; i < with.size() && usb < 0; ++i)
        if (with[i].startsWith ("  Usb:"))
            usb = i;
    ASSERT_GT (usb, 0);
    // Times are rounded to one decimal, 1234.56 to 1234.6 and 7.04 to 7.0, and the two escaped
    // bytes are the micro sign in UTF-8. The GL texts are cut after 30 characters, which for the
    // extensions happens to fall at the end of a name.
    const std::vector<std::string> expected {
        "  Gfx:              1234.6 \xc2\xb5s",
        "  Ctx:              7.0 \xc2\xb5s",
        "",
        "OpenGL:",
        "  Vendor:           Mesa",
        "  Renderer:         llvmpipe (LLVM 15.0.6, 256 bit",
        "  Version:          4.5 (Compatibility Profile) Me",
        "  Extensions:       GL_ARB_multisample GL_EXT_abgr",
        "  BindBuffer:       yes",
        "",
    };
    ASSERT_GE (with.size(), usb + 1 + (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (with[usb + 1 + (int) i].toStdString(), expected[i]) << "line " << i;
    // Ten lines are expected after the Usb line, but its closing empty line exists without a view
    // too, so the report grows by nine.
    EXPECT_EQ ((size_t) with.size(), (size_t) without.size() + expected.size() - 1) << "the empty line after the timers is shared";
}
