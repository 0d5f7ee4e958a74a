#pragma once

#include "widgets/Comp_BaseValue.h"

/** A heading inside a state panel: a caption in bold, no value. */
class Comp_ValueLabel : public Comp_BaseValue
{
public:
    Comp_ValueLabel();
    ~Comp_ValueLabel() override;

    /** Caption font height (bold). */
    void SetCaptionHeight (float height);
    void RefreshUI() override;
};
