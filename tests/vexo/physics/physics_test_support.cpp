/*
 * Stores world text in memory under a file name and loads it back through the real loader, so
 * tests go the whole way from XML to Box2D bodies.
 */
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "vexo/physics/loader.h"
#include "vexo/physics/node.h"

namespace physicstest {

WorldFiles::WorldFiles()
{
    // The registry is shared by the whole process, so a test that expects bit 0x0002 for its first
    // name needs it emptied beforehand.
    physics::CategoryBit::Reset();
}

std::unique_ptr<physics::World> WorldFiles::Load(const std::string& xml, const std::string& name)
{
    m_files.Add(name, xml);
    return physics::World::CreateFromResource(vexo::filesystem::String(name));
}

std::unique_ptr<physics::World> WorldFiles::LoadBody(const std::string& elements, const std::string& attributes)
{
    return Load("<World " + attributes + ">" + elements + "</World>");
}

std::string WorldFiles::Error(const std::string& xml, const std::string& name)
{
    m_files.Add(name, xml);
    try {
        physics::World::CreateFromResource(vexo::filesystem::String(name));
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "physics::World::CreateFromResource");
        EXPECT_EQ(error.resource.str(), name);
        return error.description;
    } catch (const vexo::Gluck& error) {
        // Putting the place first lets a test tell the XML reader's errors from the loader's
        // refusals, which come back as the bare description.
        return error.place + ": " + error.description;
    }
    return "";
}

b2Body& BodyOf(physics::World& world, const char* name)
{
    physics::Node* node = world.FindNode(vexo::Atom(name));
    if (!node || !node->GetBody())
        throw std::runtime_error(std::string("no body named ") + name);
    return *node->GetBody();
}

} // namespace physicstest
