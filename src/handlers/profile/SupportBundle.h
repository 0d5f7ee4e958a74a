#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class PointListCls;
class TransformationCls;

namespace Corvantix
{
class NameValueCls;
}

/** The diagnostic folder "Data/" of a profile archive: a snapshot of the
    loaded program, the named parameters, the program transformation and
    warp points, and the reports on the computer, the controller and the
    USB and HID devices, so that a machine's set-up can be examined
    elsewhere. Import Profile never extracts it.

    The texts are UTF-8 with "\n" line ends; numbers are written with eight
    decimals in the C locale's form whatever the operator's locale. */
namespace SupportBundle
{
/** One generated entry: its name in the archive and its bytes. */
struct Entry
{
    juce::String name;
    juce::MemoryBlock data;
};

/** A number with exactly eight decimals ("1.50000000"); NaN as the framework writes it. */
juce::String Number (double value);

/** "Data/params.txt": a line per named parameter (name, tab, value in mm and
    degrees), ordered by name byte by byte. */
juce::String ParametersText (const Corvantix::NameValueCls& parameters);
/** "Data/trans.txt": the forward and the inverse matrix, 16 lines each. */
juce::String TransformationText (const TransformationCls& transformation);
/** "Data/warp.txt": ";Warp" and a line of nine axis words per point. */
juce::String WarpText (const PointListCls& points);

/** Lines joined, each followed by "\n". */
juce::String LinesText (const juce::StringArray& lines);

/** The system report (computer, displays, input devices, network, folders,
    Python). Reads framework objects of the message thread: call it there. */
juce::StringArray SystemLines();
/** The connected controller's link report. Any thread. */
juce::StringArray DeviceLines();
/** The USB devices, an empty line, then the HID devices. Any thread. */
juce::StringArray UsbLines();
}
