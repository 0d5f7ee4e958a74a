/*
 * Appends the dots at regular offsets from the start, then the end point, which is added whatever
 * the input. A zero or non-finite length, or a step that is not positive and finite, gives that
 * end point alone.
 */
#include "toolpath/DottedLine.h"

#include <cmath>

void BuildDottedLine (const float start[3], int axis, float length, float step, int tenthIndex,
                      std::vector<DottedLinePoint>& out)
{
    float direction[3] = { 0.0f, 0.0f, 0.0f };
    const bool along = axis >= 0 && axis <= 2;
    if (along)
        direction[axis] = length < 0.0f ? -1.0f : 1.0f;
    const double span = std::abs ((double) length);

    if (span > 0.0 && std::isfinite (span) && step > 0.0f && std::isfinite (step))
    {
        // The points 0, step, 2 step, ... below the length.
        double spacing = step;
        // Rounding up keeps the end from appearing twice: span 9 with step 3 gives 0, 3, 6, and
        // span 10 gives 0, 3, 6, 9.
        double count = std::ceil (span / spacing);
        if (count > (double) maxDottedLinePoints)
        {
            // Length 1e8 with step 10 would need 10 million points; the spacing becomes 1000
            // instead.
            count = (double) maxDottedLinePoints;
            spacing = span / count;
        }
        for (size_t i = 0; i < (size_t) count; ++i)
        {
            const float offset = (float) ((double) i * spacing);
            out.push_back ({ start[0] + offset * direction[0], start[1] + offset * direction[1],
                             start[2] + offset * direction[2], (int) (i % 10) == tenthIndex });
        }
    }
    // The end itself.
    const float reach = along && std::isfinite (length) ? length : 0.0f;
    float end[3] = { start[0], start[1], start[2] };
    if (along)
        end[axis] += reach;
    out.push_back ({ end[0], end[1], end[2], false });
}
