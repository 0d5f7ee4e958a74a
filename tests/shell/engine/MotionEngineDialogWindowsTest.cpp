// The framework dialogs of the motion engine, once each on a real display:
// shown on the message thread, pressed from another thread, reported back.

#include "shell/engine/MotionEngineDialogWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
    // Collects the answers. An empty list means that none has come yet, which the waiting loops
    // test; as each answer is appended, comparing with a one-element list also catches a second
    // report.
    struct Results : MotionEngineDialogs::Listener
    {
        void AlertClosed (bool ok) override { alerts.push_back (ok); }
        void CustomDialogClosed (bool ok, const std::vector<double>& v) override
        {
            customs.push_back (ok);
            values = v;
        }
        std::vector<bool> alerts, customs;
        std::vector<double> values;
    };

    // The test body is on the message thread itself, so queued dialog work moves on only while
    // this runs.
    void spin (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
}

TEST (EngineDialogWindows, AlertAndCustomDialogAnswerButtonsFromAnotherThread)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";

    // Declared outside the block so that it outlives the windows object, which reports to it.
    Results results;
    {
        MotionEngineDialogWindows windows;
        windows.SetListener (&results);

        windows.ShowAlert (MotionEngineDialogs::iconWarning, "Error", "Machine limit reached.");
        spin (50);
        windows.UpdateAlert ("Machine limit reached. (2)");
        spin (20);
        juce::WaitableEvent pressed;
        // The first flag presses OK and the second Cancel. The event is optional: the later calls
        // pass null.
        std::thread pendant ([&] { windows.PressButtons (false, true, &pressed); });
        // This thread dispatches no messages while it joins, so PressButtons must return without
        // waiting for the message thread, or both would hang.
        pendant.join();
        // Waits up to 50 x 10 ms, but stops as soon as the answer is there.
        for (int i = 0; i < 50 && results.alerts.empty(); ++i)
            spin (10);
        // A timeout of 0 only looks: the event must already be signalled once the answer has
        // arrived.
        EXPECT_TRUE (pressed.wait (0));
        ASSERT_EQ (results.alerts, std::vector<bool> { false }) << "Cancel presses Escape";

        MotionEngineDialogs::CustomDialog dialog;
        dialog.title = "Measure";
        MotionEngineDialogs::CustomItem label;
        label.kind = MotionEngineDialogs::CustomItem::kindLabel;
        label.caption = "Probe the hole";
        // Keeps the default kind, the entry with a number and its limits.
        MotionEngineDialogs::CustomItem depth;
        depth.caption = "Depth";
        depth.value = 2.5;
        depth.minimum = 0.0;
        depth.maximum = 10.0;
        MotionEngineDialogs::CustomItem picture;
        picture.kind = MotionEngineDialogs::CustomItem::kindPicture;
        // The missing picture must not stop the dialog from opening or giving its answer.
        picture.pictureFile = juce::File ("/nonexistent/picture.png");
        dialog.items = { label, depth, picture };
        windows.ShowCustom (dialog);
        spin (50);
        std::thread ([&] { windows.PressButtons (true, false, nullptr); }).join();
        for (int i = 0; i < 50 && results.customs.empty(); ++i)
            spin (10);
        ASSERT_EQ (results.customs, std::vector<bool> { true });
        // Labels and pictures take a place in the values too, so the depth, the second item, is at
        // index 1.
        ASSERT_EQ (results.values.size(), 3u);
        EXPECT_DOUBLE_EQ (results.values[1], 2.5);
        spin (20);
    }
    // Runs what is still queued after the windows object is gone; such messages must no longer
    // touch it.
    spin (20);
}

TEST (EngineDialogWindows, AChoiceShowsTheEntryItsValueCountsFromOneAndGivesItBack)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";

    struct Case
    {
        juce::StringArray choices;
        double value;
        const char* shown;
    };
    // With several texts the value counts from one, so 3.0 shows the third, "Clipboard". With one
    // text or none the box offers On for 1.0 and Off for 0.0.
    const Case cases[] = {
        { { "Nothing", "Execute", "Clipboard", "MDI" }, 1.0, "Nothing" },
        { { "Nothing", "Execute", "Clipboard", "MDI" }, 3.0, "Clipboard" },
        { { "Exact Step" }, 1.0, "On" },    // one text: a check box named by it
        { { "Exact Step" }, 0.0, "Off" },
        { {}, 1.0, "On" },
    };

    Results results;
    MotionEngineDialogWindows windows;
    windows.SetListener (&results);
    MotionEngineDialogs::CustomDialog dialog;
    dialog.title = "Choices";
    for (const auto& c : cases)
    {
        MotionEngineDialogs::CustomItem item;
        item.kind = MotionEngineDialogs::CustomItem::kindChoice;
        item.caption = "Action";
        item.choices = c.choices;
        item.value = c.value;
        dialog.items.push_back (item);
    }
    windows.ShowCustom (dialog);

    // The boxes are looked up among the direct children of the desktop's windows, for up to 100 x
    // 10 ms, until there is one for each case.
    std::vector<juce::ComboBox*> boxes;
    for (int i = 0; i < 100 && boxes.size() < std::size (cases); ++i)
    {
        spin (10);
        // Without this, each pass would add the same boxes again and the loop could stop before
        // all were there.
        boxes.clear();
        auto& desktop = juce::Desktop::getInstance();
        for (int d = 0; d < desktop.getNumComponents(); ++d)
            for (auto* child : desktop.getComponent (d)->getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                    boxes.push_back (box);
    }
    // Must hold before the loop below, which uses one index for both lists and relies on the boxes
    // standing in item order.
    ASSERT_EQ (boxes.size(), std::size (cases));
    for (size_t k = 0; k < boxes.size(); ++k)
        EXPECT_EQ (boxes[k]->getText(), cases[k].shown) << "item " << k;

    // Pressed with the boxes untouched, so each value must survive the way to an entry and back:
    // 3.0 selects the third text and returns as 3.0.
    windows.PressButtons (true, false, nullptr);
    for (int i = 0; i < 50 && results.customs.empty(); ++i)
        spin (10);
    ASSERT_EQ (results.values.size(), std::size (cases));
    for (size_t k = 0; k < results.values.size(); ++k)
        EXPECT_EQ (results.values[k], cases[k].value) << "item " << k;
    spin (20);
}
