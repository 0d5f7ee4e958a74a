#pragma once

#include "commands/CommandHandlerTable.h"
#include "view3d/Comp_OpenGL.h"
#include "windows/Comp_GCode.h"

#include <functional>

/** What the 3D view and the program listing reach of each other in the main
    window: the selected lines the toolpath highlights (read on the view's GL
    thread under the listing's lock) and the line a double click selects. */
class ListingViewLink : public ToolpathSelection,
                        public Comp_OpenGL::Host
{
public:
    explicit ListingViewLink (Comp_GCode& l) : listing (l) {}

    void ForEachSelectedLine (int limit, const std::function<void (int)>& visit) override;
    void SelectLine (int line) override { listing.SelectRow (line); }
    void ClearLinePosition() override { listing.SetLinePosition (POSITION::Undefined()); }

private:
    Comp_GCode& listing;
};

/** The View toolbar's direction and zoom buttons (commands 264 to 269) on
    the 3D view, until the View menu's handlers take these commands over:
    only ids that have no handler yet are registered. */
void RegisterViewToolbarHandlers (CommandHandlerTable& table, std::function<Comp_OpenGL*()> view);
