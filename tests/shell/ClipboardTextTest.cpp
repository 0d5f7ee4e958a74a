// Text from the system clipboard arrives checked: another program may put
// any bytes there.
#include "core/TextEncoding.h"
#include "shell/ClipboardText.h"
#include "support/gui/LookFixture.h"

namespace
{
class ClipboardText : public CorvantixTest::LookFixture {};
}

TEST_F (ClipboardText, WhatIsNotUtf8ArrivesAsReplacementsAndTheRestAsItIs)
{
    struct Case
    {
        std::string bytes;
        const char* expected;   // UTF-8
    };
    const Case cases[] = {
        { "G1 X10 (\xc3\xa9t\xc3\xa9)", "G1 X10 (\xc3\xa9t\xc3\xa9)" },
        { "A\xed\xa0\x80" "B", "A\xef\xbf\xbd" "B" },          // a surrogate
        { "A\xf4\x90\x80\x80" "B", "A\xef\xbf\xbd" "B" },      // above U+10FFFF
        { "A\xf0", "A\xef\xbf\xbd" },                          // cut off at the end
        { "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd" },            // overlong: two bytes refused
    };
    for (const Case& c : cases)
    {
        // The framework copies these bytes as they are, as it does another
        // program's selection.
        juce::SystemClipboard::copyTextToClipboard (juce::String::fromUTF8 (c.bytes.c_str()));
        const juce::String text = Corvantix::ReadClipboardText();
        const std::string got = text.toStdString();
        EXPECT_TRUE (Corvantix::IsWellFormedUtf8 (got.data(), got.size())) << juce::String::toHexString (got.data(), (int) got.size());
        EXPECT_EQ (got, c.expected) << juce::String::toHexString (got.data(), (int) got.size());
    }
}
