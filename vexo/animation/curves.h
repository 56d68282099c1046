#pragma once
// Easing curves: stateless functions from the elapsed fraction t of an
// interpolation (0 at the start, 1 at the end) to the fraction k of the way
// from its start value to its end value. Plain functions, so that code passes
// them around as pointers; animation files pick them by name (see
// vexo/animation/xml/curve_names.h).
//
// Arithmetic is in single precision; sines, cosines and powers of two are
// taken in double precision from a single-precision argument and rounded
// back. The split curves take their second formula from t = 0.5 on.
namespace vexo::animation {

using Curve = float (*)(float t);

float EaseLinear(float t);     // t
float EaseInOutSine(float t);  // (1 - cos(t pi)) / 2
float EaseInSine(float t);     // 1 - cos(t pi / 2)
float EaseOutSine(float t);    // sin(t pi / 2)
float EaseOutQuad(float t);    // 1 - (1 - t)^2
float EaseInQuad(float t);     // t^2
float EaseInOutQuad(float t);  // 2 t^2, then 1 - 2 (1 - t)^2
float EaseInQuart(float t);    // t^4
float EaseOutQuart(float t);   // 1 - (1 - t)^4
float EaseInOutQuart(float t); // 8 t^4, then 1 - 8 (1 - t)^4
float EaseOutInQuart(float t); // 0.5 - 8 (0.5 - t)^4, then 0.5 + 8 (t - 0.5)^4
// Starts at 0, overshoots to about 1.089 near t = 0.31 and settles on 1.
float EaseOutElastic(float t);
// About 2^-10 at 0, rises to about 0.35 near t = 0.9 and is about 0 at 1: it
// does not end at 1 (an interpolation still ends on its end value).
float EaseInElastic(float t);

} // namespace vexo::animation
