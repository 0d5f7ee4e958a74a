#pragma once

#include "widgets/MyLabel.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The settings panel of a kinematics kind: it describes the machine and
    shows the kind's parameters in the display unit (millimetres, or inches
    when the units flag is 1), while the values handed in and read back are
    always millimetres. */
class KinematicsBaseComp : public juce::Component
{
public:
    using Parameters = std::vector<double>;

    ~KinematicsBaseComp() override = default;

    void SetUnits (int inches) noexcept { units = inches; }
    int GetUnits() const noexcept { return units; }
    juce::String GetUnitsText() const { return units == 1 ? "in" : "mm"; }
    double ToDisplay (double mm) const noexcept { return units == 1 ? mm / 25.4 : mm; }
    double FromDisplay (double shown) const noexcept { return units == 1 ? shown * 25.4 : shown; }

    /** Shows the values (millimetres, one per parameter; 0 for a missing one). */
    virtual void SetParameters (const Parameters& values) = 0;
    /** Writes the shown values in millimetres into values, overwriting the
        elements that exist and appending the rest. */
    virtual void GetParameters (Parameters& values) const = 0;

private:
    int units = 0;
};

/** The panel of one kind, built from its description and its parameter
    rows (a label above a numeric field each), or "No configuration needed"
    for a kind without parameters. */
class KinematicsPanel : public KinematicsBaseComp
{
public:
    struct RowSpec
    {
        const char* label;
        const char* caption;
        double minimum, maximum, interval, initial;
    };
    struct Spec
    {
        const char* name;          ///< the kind's registry name
        const char* description;   ///< none for an empty text
        std::vector<RowSpec> rows;
        int descriptionHeight, bottom;
    };

    explicit KinematicsPanel (const Spec& spec);
    ~KinematicsPanel() override;

    void SetParameters (const Parameters& values) override;
    void GetParameters (Parameters& values) const override;

    int GetFieldCount() const noexcept { return (int) fields.size(); }
    MySlider* GetField (int index) const;

    /** The panel of the kind named name (registry name); "No configuration needed" for the
        direct mapping and any kind without parameters of its own. */
    static std::unique_ptr<KinematicsBaseComp> Create (const juce::String& name);

private:
    std::unique_ptr<MyTextBox> description;
    std::unique_ptr<MyLabel> noConfiguration;
    std::vector<std::unique_ptr<MyLabel>> labels;
    std::vector<std::unique_ptr<MySlider>> fields;
};
