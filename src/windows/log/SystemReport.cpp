/*
 * Gathers facts about the computer, its USB and HID devices and the connected controller as lines
 * of text. The section writers pass their lines through AddLine, which puts them in the caller's
 * list and, when there is a file, in the file too, so both hold the same lines in the same order.
 * The USB and HID writers leave the wording of a device to a function that only turns a record
 * into text, and can be given a backend in place of the one they otherwise create. A leading "!"
 * marks a device of interest in both lists, though the two decide it differently.
 */
#include "windows/log/SystemReport.h"
#include "core/TextEncoding.h"

#include "commands/DeviceReport.h"
#include "commands/python/PythonCls.h"
#include "controllers/discovery/UsbEnumCls.h"
#include "controllers/hid/HidManager.h"
#include "globals/MyGlobalsCls.h"
#include "shell/Splash.h"
#include "windows/log/OuiTable.h"

#include <unistd.h>

namespace
{
constexpr int headerWidth = 64;

// The mask keeps the low 16 bits and the padding gives four digits, so 0x46d becomes "046d".
juce::String hex4 (int v) { return juce::String::toHexString (v & 0xffff).toLowerCase().paddedLeft ('0', 4); }

juce::String yesNo (bool b) { return b ? "yes" : "no"; }
juce::String trueFalse (bool b) { return b ? "True" : "False"; }

// The figures are those of the volume that holds f, not of the file or folder itself.
juce::String sizes (const juce::File& f)
{
    return "  (free: " + juce::File::descriptionOfSizeInBytes (f.getBytesFreeOnVolume())
         + ", total: " + juce::File::descriptionOfSizeInBytes (f.getVolumeTotalSize()) + ")";
}

juce::String rect (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
         + juce::String (r.getHeight());
}

// The two escaped bytes are the UTF-8 form of the micro sign. One decimal is kept, so 12.34 is
// shown as 12.3.
juce::String micros (double average) { return juce::String (average, 1) + " \xc2\xb5s"; }

juce::String utf8 (const std::string& s) { return Corvantix::ExternalUtf8ToJuceString (s); }

juce::String orientationText()
{
    switch (juce::Desktop::getInstance().getCurrentOrientation())
    {
        case juce::Desktop::upright: return "Upright";
        case juce::Desktop::upsideDown: return "Upside-down";
        case juce::Desktop::rotatedClockwise: return "Rotated Clockwise";
        case juce::Desktop::rotatedAntiClockwise: return "Rotated Anti-clockwise";
        default: return {};
    }
}

// The main window is recognised by its component ID among the components placed on the desktop;
// null when there is none, which the caller must expect.
juce::Component* findMainWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getComponentID() == "MainWindow")
            return c;
    return nullptr;
}

void folderLine (juce::StringArray& lines, std::FILE* file, const char* label, juce::File::SpecialLocationType where)
{
    SystemReport::AddLine (lines, file, juce::String (label) + juce::File::getSpecialLocation (where).getFullPathName());
}
} // namespace

namespace SystemReport
{
void AddLine (juce::StringArray& lines, std::FILE* file, const juce::String& text)
{
    // The list gets the line even when there is no file, so a null file is the normal case for a
    // report that is only shown.
    lines.add (text);
    if (file != nullptr)
    {
        std::fprintf (file, "%s\n", text.toRawUTF8());
        std::fflush (file);
    }
}

juce::String SectionHeader (const juce::String& name)
{
    // The name is part of the width: the 8 characters of "USBInfo " are followed by 56 dashes.
    // Padding does not shorten, so a name longer than 64 characters would make a longer line.
    return name.paddedRight ('-', headerWidth) + "\n";
}

//==============================================================================
juce::String HardwareLine (int deviceType, int firmwareVersion)
{
    // Tested before the version, so the simulator is named as such whatever firmware number comes
    // with it.
    if (deviceType == 1)
        return "  HW: simulation";
    if (firmwareVersion < 1)
        return "  HW: not connected";
    const juce::String d (firmwareVersion);
    // The digits are cut by position: 20240315 gives "2024", "03" and "15", shown as 2024.03.15.
    return "  HW: " + d.substring (0, 4) + "." + d.substring (4, 6) + "." + d.substring (6, 8);
}

void WriteNetworkCards (juce::StringArray& lines, std::FILE* file, const juce::Array<juce::MACAddress>& cards,
                        const juce::File& ouiRegistry)
{
    // The prefixes of all cards are collected first, so that the registry is read once and not
    // once per card.
    std::vector<uint32_t> prefixes;
    for (const auto& card : cards)
        prefixes.push_back (OuiTable::PrefixOf (card));
    const auto makers = OuiTable::LookUp (ouiRegistry, prefixes);
    AddLine (lines, file, "Network card MAC addresses:");
    for (const auto& card : cards)
    {
        auto line = "  " + card.toString ("-");
        // A card whose prefix was not found keeps its line, with the address alone.
        if (const auto maker = makers.find (OuiTable::PrefixOf (card)); maker != makers.end())
            line << "  " << maker->second;
        AddLine (lines, file, line);
    }
    AddLine (lines, file, {});
}

void WriteDisplayList (juce::StringArray& lines, std::FILE* file)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    AddLine (lines, file, "Displays (" + juce::String (displays.size()) + "):");
    AddLine (lines, file, "  Orientation:      " + orientationText());
    // Stays empty when there is no main window; the label is then printed with nothing after it.
    juce::String main;
    if (auto* window = findMainWindow())
        main = window->getName() + " " + rect (window->getBounds());
    AddLine (lines, file, "  Main window:      " + main);
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto& d = displays.getReference (i);
        // The numbers shown start at 1, while the index starts at 0.
        AddLine (lines, file, "Display " + juce::String (i + 1) + (d.isMain ? " (main)" : "") + ":");
        AddLine (lines, file, "  Total area:       " + rect (d.totalArea));
        AddLine (lines, file, "  User area:        " + rect (d.userArea));
        AddLine (lines, file, "  DPI:              " + juce::String (d.dpi, 2));
        AddLine (lines, file, "  Scale:            " + juce::String (d.scale, 2));
    }
}

void WriteInputDeviceList (juce::StringArray& lines, std::FILE* file)
{
    auto& desktop = juce::Desktop::getInstance();
    const int n = desktop.getNumMouseSources();
    AddLine (lines, file, "Input Devices (" + juce::String (n) + "):");
    for (int i = 0; i < n; ++i)
    {
        auto* source = desktop.getMouseSource (i);
        // A missing source is skipped, though the number in the heading still counts it.
        if (source == nullptr)
            continue;
        const auto p = source->getScreenPosition().roundToInt();
        const juce::String at = juce::String (p.x) + ", " + juce::String (p.y);
        // The kinds are tried in turn and a source that is none of them is listed without its
        // position; the four properties below are printed in each case.
        if (source->isMouse())
            AddLine (lines, file, "  Mouse @ " + at);
        else if (source->isTouch())
            AddLine (lines, file, "  Touch @ " + at);
        else if (source->isPen())
            AddLine (lines, file, "  Pen @ " + at);
        else
            AddLine (lines, file, "  Unknown");
        AddLine (lines, file, "    Is Pressed:     " + trueFalse (source->isDragging()));
        AddLine (lines, file, "    Has Cursor:     " + trueFalse (source->hasMouseCursor()));
        AddLine (lines, file, "    Has MouseWheel: " + trueFalse (source->hasMouseWheel()));
        AddLine (lines, file, "    Can Hover:      " + trueFalse (source->canHover()));
    }
}

void WriteSystemInfo (juce::StringArray& lines, std::FILE* file, const juce::File& ouiRegistry)
{
    using juce::File;
    using juce::SystemStats;
    // Binds the list and the file, so that the lines added here and those of the writers called
    // below go to the same places in order.
    auto add = [&lines, file] (const juce::String& text) { AddLine (lines, file, text); };

    // The host path names the program that was started, whereas currentExecutableFile, used for
    // the Lib line, names the module this code runs in; the two differ when it is loaded as a
    // library.
    const auto host = File::getSpecialLocation (File::hostApplicationPath);
    const auto profile = MyGlobals.GetProfileFolder();
    add ("Files:");
    add ("  Exe:     " + host.getFullPathName());
    // Put together from the module's folder and a fixed file name; nothing checks that the file
    // exists.
    add ("  Lib:     " + File::getSpecialLocation (File::currentExecutableFile).getParentDirectory().getFullPathName()
         + "/libCorvantixLib.so");
    add ("  Path:    " + MyGlobals.programFolder);
    add ("  Profile: " + profile.getFullPathName() + sizes (profile));
    add ({});

    add ("Version:");
    add ("  " + Splash::SoftwareLine());
    auto& machine = MyGlobals.machineState;
    add (HardwareLine (machine.GetDeviceType(), machine.GetHwVersion()));
    add ({});

    add ("Time and date:      " + juce::Time::getCurrentTime().toString (true, true, true, false));
    add ("System up-time:     "
         + juce::RelativeTime::milliseconds ((juce::int64) juce::Time::getMillisecondCounter()).getDescription ("0"));
    add ({});

    add ("Operating system:   " + SystemStats::getOperatingSystemName()
         + (SystemStats::isOperatingSystem64Bit() ? " (64bit" : " (32bit") + ")");
    add ("Computer name:      " + SystemStats::getComputerName());
    add ("Device type:        " + SystemStats::getDeviceDescription());
    add ("Region:             " + SystemStats::getUserRegion());
    add ("Language:           " + SystemStats::getUserLanguage() + " (" + SystemStats::getDisplayLanguage() + ")");
    // An effective user id of 0 is root.
    add ("User is admin:      " + yesNo (geteuid() == 0));
    add ("Settings are R/W:   " + yesNo (MyGlobals.settingsWritable.load()));
    add ({});

    add ("CPU:                " + SystemStats::getCpuVendor());
    add ("  Model:            " + SystemStats::getCpuModel());
    add ("  Physical CPUs:    " + juce::String (SystemStats::getNumPhysicalCpus()));
    add ("  Logical CPUs:     " + juce::String (SystemStats::getNumCpus()));
    add ("  Speed:            " + juce::String (SystemStats::getCpuSpeedInMegahertz()) + " MHz");
    add ({});
    add ("Memory:             " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB");
    add ({});

    add ("Timers:");
    add ("  UI:               " + micros (MyGlobals.stateManager.GetRefreshStopwatch().GetAverage()));
    add ("  Expr:             " + micros (MyGlobals.stateManager.GetExpressionStopwatch().GetAverage()));
    add ("  Usb:              " + micros (MyGlobals.hidManager.GetAveragePassMicroseconds()));
    // Null when there is no view to report on; the two timer lines and the whole OpenGL block are
    // then left out, and the rest of the report goes on.
    auto* view = MyGlobals.GetViewReport();
    if (view != nullptr)
    {
        add ("  Gfx:              " + micros (view->GetTimerAverageMicros()));
        add ("  Ctx:              " + micros (view->GetFrameAverageMicros()));
    }
    add ({});
    if (view != nullptr)
    {
        add ("OpenGL:");
        // The driver's texts are cut to 30 characters, as the list of extensions in particular can
        // be very long.
        add ("  Vendor:           " + view->GetGLVendor().substring (0, 30));
        add ("  Renderer:         " + view->GetGLRenderer().substring (0, 30));
        add ("  Version:          " + view->GetGLVersion().substring (0, 30));
        add ("  Extensions:       " + view->GetGLExtensions().substring (0, 30));
        add ("  BindBuffer:       " + yesNo (view->HasBindBuffer()));
        add ({});
    }

    WriteDisplayList (lines, file);
    add ({});
    WriteInputDeviceList (lines, file);
    add ({});

    add ("Network IP addresses:");
    // The argument false leaves out the IPv6 addresses.
    for (const auto& ip : juce::IPAddress::getAllAddresses (false))
        add ("  " + ip.toString());
    add ({});
    // Ends with an empty line of its own, so none is added here, unlike after the display and
    // input device lists.
    WriteNetworkCards (lines, file, juce::MACAddress::getAllAddresses(), ouiRegistry);

    add ("Host application path:          " + host.getFullPathName() + sizes (host));
    const auto temp = File::getSpecialLocation (File::tempDirectory);
    add ("Local temp folder:              " + temp.getFullPathName() + sizes (temp));
    folderLine (lines, file, "User home folder:               ", File::userHomeDirectory);
    folderLine (lines, file, "User documents folder:          ", File::userDocumentsDirectory);
    folderLine (lines, file, "User application data folder:   ", File::userApplicationDataDirectory);
    folderLine (lines, file, "Common application data folder: ", File::commonApplicationDataDirectory);
    add ("Current working directory:      " + File::getCurrentWorkingDirectory().getFullPathName());
    add ({});

    // Without Python the line gives one of two reasons: DISABLED when the program was started by
    // the API, otherwise NOT AVAILABLE.
    if (MyPython.IsAvailable())
    {
        add ("Python:             " + MyPython.GetVersion());
        add ("  Path:             " + MyPython.GetPath());
    }
    else
        add (juce::String ("Python:             ") + (MyGlobals.startedByApi.load() ? "DISABLED" : "NOT AVAILABLE"));
    add ({});
}

//==============================================================================
juce::String UsbDeviceLine (const UsbDeviceInfo& d)
{
    // Kind 0 stands for a device that is not one of the program's controllers. A known and valid
    // device gets the "!"; a known one that is not valid gets a blank in front and the note with
    // its kind at the end.
    const bool known = d.kind != 0;
    juce::String line = d.valid && known ? "!" : " ";
    line << " VID: 0x" << hex4 (d.vid) << " PID: 0x" << hex4 (d.pid);
    if (! d.path.empty())
        line << " (" << utf8 (d.path) << ")";
    // A speed is printed only when it equals one of these texts exactly; another value adds
    // nothing to the line.
    for (const char* speed : { "1.5 Mbit/s (USB LowSpeed)", "12 Mbit/s (USB FullSpeed)", "480 Mbit/s (USB HighSpeed)",
                               "5000 Mbit/s (USB SuperSpeed)" })
        if (d.speed == speed)
            line << " Speed:" << speed;
    if (d.hasHid)
    {
        line << ", HID";
        // The value 3 is 1 and 2 together, keyboard and mouse. Any other value, 0 included, is
        // printed as a number.
        switch (d.hidProtocols)
        {
            case 1: line << " (keyboard)"; break;
            case 2: line << " (mouse)"; break;
            case 3: line << " (keyboard+mouse)"; break;
            default: line << " (" << juce::String (d.hidProtocols) << ")"; break;
        }
    }
    if (! d.manufacturer.empty())
        line << ", Manufacturer:" << utf8 (d.manufacturer);
    if (! d.product.empty())
        line << ", Product:" << utf8 (d.product);
    if (! d.serial.empty())
        line << ", Serial:" << utf8 (d.serial);
    if (! d.valid && known)
        line << " - CONTROLLER NOT AVAILABLE (" << juce::String (d.kind) << ")";
    return line;
}

void WriteUsbDeviceList (juce::StringArray& lines, std::FILE* file, UsbEnumBackend* bus)
{
    AddLine (lines, file, "USB devices:");
    std::vector<UsbDeviceInfo> devices;
    if (bus != nullptr)
        UsbEnumCls::ListDevices (*bus, devices, false, MySettings.connectionSafemode != 0);
    else
    {
        // The backend is borrowed from this object, so the object has to live until ListDevices
        // has returned.
        UsbEnumCls enumeration (nullptr, false);
        UsbEnumCls::ListDevices (enumeration.GetBackend(), devices, false, MySettings.connectionSafemode != 0);
    }
    for (const auto& d : devices)
        AddLine (lines, file, UsbDeviceLine (d));
}

//==============================================================================
juce::StringArray HidDeviceLines (const HidInterfaceInfo& d, const HidDeviceCls* opened)
{
    juce::StringArray out;
    // Here the mark means that the HID manager has the interface open, not that the device is of a
    // known kind.
    juce::String line = opened != nullptr ? "!" : " ";
    line << " VID: 0x" << hex4 (d.vendorId) << " PID: 0x" << hex4 (d.productId) << ", Manufacturer:"
         << utf8 (d.manufacturer) << ", Product:" << utf8 (d.product) << ", Serial:" << utf8 (d.serial) << ", UP:"
         << juce::String::toHexString ((int) d.usagePage).toLowerCase() << ", Path:" << utf8 (d.path);
    out.add (line);
    if (opened != nullptr)
    {
        // A length below 1 means there is no report to show. Otherwise the bytes are printed in
        // hexadecimal with a blank between them: the two bytes 01 and A0 give "(2) 01 a0".
        const int n = opened->GetReadLength();
        if (n < 1)
            out.add ("     (no buffer)");
        else
            out.add ("     (" + juce::String (n) + ") "
                     + juce::String::toHexString (opened->GetReadBuffer(), n, 1).toLowerCase());
    }
    return out;
}

void WriteHidInfo (juce::StringArray& lines, std::FILE* file, HidBackend* backend, const HidManager* manager)
{
    AddLine (lines, file, "HID devices:");
    // Holds the backend made here until the end of the function. One passed in stays the caller's
    // and is not deleted.
    std::unique_ptr<HidBackend> own;
    if (backend == nullptr)
    {
        own = MakeHidApiBackend();
        backend = own.get();
    }
    // Zero for vendor and product matches any device, as in hidapi. Each interface is then looked
    // up in the manager by its path; without a manager none counts as open.
    for (const auto& d : backend->Enumerate (0, 0))
        for (const auto& line : HidDeviceLines (d, manager != nullptr ? manager->FindDevice (d.path) : nullptr))
            AddLine (lines, file, line);
}

//==============================================================================
void WriteDeviceInfo (juce::StringArray& lines, std::FILE* file)
{
    // AddDeviceReport is given a list and no file, so its lines are collected here first and then
    // passed on through AddLine, which also writes them to the file.
    juce::StringArray report;
    DeviceReport::AddDeviceReport (report, MyGlobals.machineState);
    for (const auto& line : report)
        AddLine (lines, file, line);
}
}
