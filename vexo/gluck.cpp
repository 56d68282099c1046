#include "vexo/gluck.h"

#include <utility>

namespace vexo {

Gluck::Gluck(std::string place_, std::string description_)
    : place(std::move(place_)), description(std::move(description_))
{
}

Gluck::~Gluck() = default;

GluckBadResource::GluckBadResource(std::string place_, std::string description_, filesystem::String resource_)
    : Gluck(std::move(place_), std::move(description_)), resource(std::move(resource_))
{
}

void AssertionFailed(const char* expression, const char* place)
{
    throw Gluck(place, expression);
}

} // namespace vexo
