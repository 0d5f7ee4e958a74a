#pragma once

#include "import/image/ImgTrace.h"

#include <functional>
#include <vector>

namespace ImgMath
{
/** For every pixel of a picture, a weighted distance to the nearest
    background (white) pixel: the cost of a step through a pixel is
    1 - (gray / 255)^2, so a stroke's centre gets about half its width. Two
    chamfer passes (forward and backward) over the 8-neighbourhood. */
struct DistanceMap
{
    int width = 0;
    int height = 0;
    std::vector<double> weight;     ///< row-major, width x height
    std::vector<double> distance;   ///< row-major, width x height

    double At (int x, int y) const noexcept { return distance[(size_t) y * (size_t) width + (size_t) x]; }
    /** 0 for an invalid picture, else 1. */
    int Compute (const ImageCls& picture);
    void Transform (const ImageCls& picture, int background, bool borderSeeding);
};

/** The options of corner splitting and curve fitting, with the values the
    image import uses, and the two operations over them: SplitAtCorners
    cuts each pixel outline at its corners into curves, FitCurves fits each
    curve with straight lines and cubic Bezier pieces whose ends meet. */
class FitCls
{
public:
    int maxOutlineIndex = 2500;
    double widthWeight = 1.0;
    double cornerAlwaysThreshold = 60.0;   ///< degrees
    int cornerSurround = 4;
    double cornerThreshold = 100.0;        ///< degrees
    bool removeAdjacentCorners = false;
    int filterIterations = 4;
    double lineReversionThreshold = 0.01;
    int tangentSurround = 3;
    double errorThreshold = 2.0;           ///< pixels
    double lineThreshold = 1.0;            ///< pixels
    /** Asked every stopCheckOutlines outlines and every curve list; true
        ends SplitAtCorners and FitCurves early (they then answer false). */
    std::function<bool()> shouldStop;
    static constexpr int stopCheckOutlines = 256;

    /** One curve list per outline appended to output; false when an angle
        could not be computed for some outline (all are still split). */
    bool SplitAtCorners (const OutlineListCls& outlines, CurveLists& output) const;
    /** The corner positions of one outline (sorted, tidied); error is set on an angle fault. */
    std::vector<int> FindCorners (const OutlineCls& outline, bool& error) const;

    /** Fits the curve lists up to maxOutlineIndex; appends one spline list
        per curve list that could be fitted. True unless stopped. */
    bool FitCurves (CurveLists& curves, const DistanceMap* widths, SplineLists& output) const;
    std::unique_ptr<SplineListCls> FitCurveList (CurveListCls& list, const DistanceMap* widths) const;

    // The steps, for tests.
    void RemoveKneePoints (CurveCls& curve, bool clockwise) const;
    void SmoothCurve (CurveCls& curve) const;
    static SplineItem FitWithLine (const CurveCls& curve);
    /** False when the curve cannot be fitted; the pieces are appended. */
    bool FitWithLeastSquares (CurveCls& curve, std::vector<SplineItem>& pieces) const;
    void RevertBadLines (std::vector<SplineItem>& pieces) const;

private:
    double cornerAngle (const OutlineCls& o, int p, int s, bool& error) const;
    void findTangent (CurveCls& curve, bool atEnd, bool crossCurve, int surround) const;
    static VECTOR halfTangent (const CurveCls& curve, bool atEnd, int surround, int& counter);
    static void setParameters (CurveCls& curve);
    static bool fitOneSpline (const CurveCls& curve, SplineItem& piece);
    static int findError (const CurveCls& curve, const SplineItem& piece, double& worst);
    bool isLinearEnough (SplineItem& piece, const CurveCls& curve) const;
};
}
