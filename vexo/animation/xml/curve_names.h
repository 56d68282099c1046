#pragma once
// Easing curves by the names animation files use.
#include <string>

#include "vexo/animation/curves.h"

namespace vexo::animation::xml {

// The curve of that name, compared exactly (case and blanks included), or
// null:
//   "Linear" EaseLinear, "InOutEase" EaseInOutSine, "InEase" EaseInSine,
//   "OutEase" EaseOutSine, "SquareOutEase" EaseOutQuad, "SquareInEase"
//   EaseInQuad, "SquareInOutEase" EaseInOutQuad, "QuadInEase" EaseInQuart,
//   "QuadOutEase" EaseOutQuart, "QuadInOutEase" EaseInOutQuart,
//   "QuadOutInEase" EaseOutInQuart, "ElasticOutEase" EaseOutElastic,
//   "ElasticInEase" EaseInElastic.
// ("Square" curves are powers of 2, "Quad" curves powers of 4.)
Curve FindCurve(const std::string& name);

} // namespace vexo::animation::xml
