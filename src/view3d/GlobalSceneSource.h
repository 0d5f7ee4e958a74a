#pragma once

#include "view3d/SceneInputs.h"

/** The 3D view's inputs from the application's machine state, motion engine
    and loaded program. */
class GlobalSceneSource : public ViewSceneSource
{
public:
    void ReadInputs (SceneInputs& inputs) override;
    ToolpathSelection* GetSelection() override { return selection; }
    juce::File GetProfileFolder() override;
    void SetSelection (ToolpathSelection* s) noexcept { selection = s; }

private:
    ToolpathSelection* selection = nullptr;
};
