/*
 * Passes the listing's selected lines to the 3D view and registers the view's direction and zoom
 * commands. The handlers ask for the view on each call, so it may be absent or replaced; without
 * one they do nothing yet still return true.
 */
#include "app/View3DLinks.h"

void ListingViewLink::ForEachSelectedLine (int limit, const std::function<void (int)>& visit)
{
    // Held across the whole loop so that count and lines belong together; visit runs under it and
    // should be brief.
    const juce::ScopedReadLock lock (listing.GetSelectedLinesLock());
    const int n = juce::jmin (limit, listing.GetSelectedLineCount());
    for (int i = 0; i < n; ++i)
        visit (listing.GetSelectedLine (i));
}

void RegisterViewToolbarHandlers (CommandHandlerTable& table, std::function<Comp_OpenGL*()> view)
{
    auto set = [&table] (CommandID id, CommandHandler handler) {
        if (table.Find (id) == nullptr)
            table.Set (id, std::move (handler));
    };
    auto rotation = [view] (std::array<float, 3> angles) {
        return [view, angles] (const CommandCall&) {
            if (auto* v = view())
            {
                v->SetRotation (angles[0], angles[1], angles[2]);
                v->TriggerRepaint();
            }
            return true;
        };
    };
    auto zoom = [view] (float factor) {
        return [view, factor] (const CommandCall&) {
            if (auto* v = view())
            {
                // A smaller angle zooms in: 268 turns 46 into 40, and 269 multiplies by the
                // inverse factor.
                v->SetFieldOfView (v->GetFieldOfView() * factor);
                v->TriggerRepaint();
            }
            return true;
        };
    };
    set (264, rotation (Comp_OpenGL::topView));
    set (265, rotation (Comp_OpenGL::sideView));
    set (266, rotation (Comp_OpenGL::frontView));
    set (267, rotation (Comp_OpenGL::perspectiveView));
    set (268, zoom (1.0f / 1.15f));
    set (269, zoom (1.15f));
}
