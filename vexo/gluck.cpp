/*
 * Builds the what() text once, at construction, so that reading it later allocates nothing and
 * cannot throw.
 */
#include "vexo/gluck.h"

#include <utility>

namespace vexo {

// m_what is declared last, so it joins the filled members, not the emptied parameters.
Gluck::Gluck(std::string place_, std::string description_)
    : place(std::move(place_)), description(std::move(description_)), m_what(place + ": " + description)
{
}

Gluck::~Gluck() = default;

const char* Gluck::what() const noexcept
{
    return m_what.c_str();
}

GluckBadResource::GluckBadResource(std::string place_, std::string description_, filesystem::String resource_)
    : Gluck(std::move(place_), std::move(description_)), resource(std::move(resource_))
{
}

void AssertionFailed(const char* expression, const char* place)
{
    throw Gluck(place, expression);
}

} // namespace vexo
