#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyLabel.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySlider.h"

#include <array>

struct SettingsStruct;

/** The camera's calibration: two offsets of the camera from the tool (X, Y
    and Z each, at two heights) and the scale calibration distance, all
    lengths shown in the display unit and stored in millimetres in the
    settings record ("cameraOffset1", "cameraOffset2", "cameraCalDist").
    OK stores only the values that were changed, so opening and closing the
    dialog writes nothing; Cancel changes nothing. Message thread. */
class Comp_CamOffset final : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    explicit Comp_CamOffset (SettingsStruct& settings);

    void OnOK() override;
    void ResizedContent (juce::Rectangle<int>& area) override;

    std::array<MySlider, 3> point1, point2;
    MySlider distance;

private:
    void addField (MySlider& field, const juce::String& caption, double millimetres);
    static void store (const MySlider& field, double shownAtOpen, double& setting);

    SettingsStruct& settings;
    MyLabel heading1, heading2, headingDistance;
    MySeparatorH separator;
    std::array<double, 7> shown {};
};
