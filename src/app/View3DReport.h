#pragma once

#include "globals/MyGlobalsCls.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"

/** The 3D view as the system report sees it: registered with the global
    object for as long as it lives (the main window's view), so that the
    report shows its timer and frame figures and its GL texts. Message thread. */
class View3DReport final : public MyGlobalsCls::ViewReport
{
public:
    explicit View3DReport (Comp_OpenGL& v) : view (v) { MyGlobals.SetViewReport (this); }
    ~View3DReport() override
    {
        if (MyGlobals.GetViewReport() == this)
            MyGlobals.SetViewReport (nullptr);
    }

    View3DReport (const View3DReport&) = delete;
    View3DReport& operator= (const View3DReport&) = delete;

    double GetTimerAverageMicros() override { return view.GetTimerAverageMicros(); }
    double GetFrameAverageMicros() override { return view.GetRenderer().GetFrameAverageMicros(); }
    juce::String GetGLVendor() override { return view.GetRenderer().GetGLVendor(); }
    juce::String GetGLRenderer() override { return view.GetRenderer().GetGLRenderer(); }
    juce::String GetGLVersion() override { return view.GetRenderer().GetGLVersion(); }
    juce::String GetGLExtensions() override { return view.GetRenderer().GetGLExtensions(); }
    bool HasBindBuffer() override { return view.GetRenderer().HasBindBuffer(); }

private:
    Comp_OpenGL& view;
};
