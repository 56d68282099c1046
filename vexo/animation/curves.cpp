#include "vexo/animation/curves.h"

#include <cmath>

namespace vexo::animation {

namespace {

// The single-precision values nearest to pi and 2 pi, as constants: the
// curves' results are fixed to the last bit by them.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float Sin(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

float Cos(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

float PowerOfTwo(float x)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}

// The common sine of the elastic curves: a period of 0.4 over t / 2, a
// quarter period early.
float ElasticWave(float t)
{
    return Sin((t * 0.5f - 0.1f) * kTwoPi / 0.4f);
}

} // namespace

float EaseLinear(float t)
{
    return t;
}

float EaseInOutSine(float t)
{
    return (1.0f - Cos(t * kPi)) * 0.5f;
}

float EaseInSine(float t)
{
    return 1.0f - Cos(t * kPi * 0.5f);
}

float EaseOutSine(float t)
{
    return Sin(t * kPi * 0.5f);
}

float EaseOutQuad(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u;
}

float EaseInQuad(float t)
{
    return t * t;
}

float EaseInOutQuad(float t)
{
    if (t < 0.5f)
        return t * t * 2.0f;
    const float u = 1.0f - t;
    return 1.0f - u * u * 2.0f;
}

float EaseInQuart(float t)
{
    return (t * t) * (t * t);
}

float EaseOutQuart(float t)
{
    const float u = (1.0f - t) * (1.0f - t);
    return 1.0f - u * u;
}

float EaseInOutQuart(float t)
{
    if (t < 0.5f)
        return (t * t) * (t * t) * 8.0f;
    const float u = (1.0f - t) * (1.0f - t);
    return 1.0f - u * u * 8.0f;
}

float EaseOutInQuart(float t)
{
    if (t < 0.5f) {
        const float u = (0.5f - t) * (0.5f - t);
        return 0.5f - u * u * 8.0f;
    }
    const float u = (t - 0.5f) * (t - 0.5f);
    return u * u * 8.0f + 0.5f;
}

float EaseOutElastic(float t)
{
    return ElasticWave(t) * PowerOfTwo(t * -10.0f) + 1.0f;
}

float EaseInElastic(float t)
{
    return -(ElasticWave(t) * PowerOfTwo((t - 1.0f) * 10.0f));
}

} // namespace vexo::animation
