// The design sizes, read from "data/default.camera" and "data/sizes.xml".
#include "sources/Game/Services/SizeManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "sources/Game/Services/GameDocument.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

constexpr const char* kSizeManagerPlace = "SizeManager::SizeManager";
constexpr const char* kCameraFile = "data/default.camera";
constexpr const char* kSizesFile = "data/sizes.xml";

// The attribute as a size: a number above 0. Anything else (missing, no
// number, 0 or less) is refused naming the file and the element's line: a
// field or camera without a size leaves every position not a number and
// the screens black.
float ReadNumber(const vexo::xml::parser::Node& element, const char* attribute, const char* file)
{
    float value = 0.0f;
    const std::string text = element.GetAttribute(attribute);
    if (!vexo::converter::ParseFloat(text, value) || !(value > 0.0f) || !std::isfinite(value))
        throw vexo::GluckBadResource(kSizeManagerPlace,
                                     std::string(file) + ":" + std::to_string(element.GetLine()) + ": <" +
                                         element.GetName() + "> " + attribute + " \"" + text +
                                         "\" is no size (allowed: a number above 0)",
                                     vexo::filesystem::String(file));
    return value;
}

// The first element child of that name (direct children only), or none.
vexo::xml::parser::Node FirstElement(const vexo::xml::parser::Node& parent, const char* name)
{
    if (!parent)
        return vexo::xml::parser::Node();
    const auto children = parent.GetChildren(name);
    return children.empty() ? vexo::xml::parser::Node() : children.front();
}

} // namespace

SizeManager::SizeManager() : SizeManager(Read()) {}

SizeManager::SizeManager(const Sizes& sizes)
    : cameraWidth(sizes.cameraWidth),
      cameraHeight(sizes.cameraHeight),
      fieldWidth(sizes.fieldWidth),
      fieldHeight(sizes.fieldHeight)
{}

SizeManager::Sizes SizeManager::Read()
{
    Sizes sizes;
    {
        // The screens are laid out for this camera: without it nothing could
        // be sized, so a missing, broken or incomplete file fails like a
        // missing sizes file does.
        const auto camera = GameDocument::Parse(vexo::filesystem::String(kCameraFile));
        const vexo::xml::parser::Node parallel = FirstElement(camera->GetRoot(), "CameraParallel");
        if (!parallel)
            throw vexo::Gluck(kSizeManagerPlace, std::string("Cannot found \"") + kCameraFile + "\"");
        sizes.cameraWidth = ReadNumber(parallel, "Width", kCameraFile);
        sizes.cameraHeight = ReadNumber(parallel, "Height", kCameraFile);
    }
    const auto file = GameDocument::Parse(vexo::filesystem::String(kSizesFile));
    const vexo::xml::parser::Node root = file->GetRoot();
    // A file that does not parse has no root: it counts as missing.
    if (!root)
        throw vexo::Gluck(kSizeManagerPlace, std::string("Cannot found \"") + kSizesFile + "\"");
    const vexo::xml::parser::Node field = FirstElement(root, "GameField");
    if (!field)
        throw vexo::Gluck(kSizeManagerPlace, std::string("Cannot found GameField node in \"") + kSizesFile + "\"");
    sizes.fieldWidth = ReadNumber(field, "Width", kSizesFile);
    sizes.fieldHeight = ReadNumber(field, "Height", kSizesFile);
    return sizes;
}

float SizeManager::GetLinkLength() const
{
    return fieldWidth * kLinkLengthFactor;
}

float SizeManager::GetLinkReach() const
{
    return fieldWidth * kLinkReachFactor;
}

float SizeManager::GetShapeRadius() const
{
    return fieldWidth * kShapeRadiusFactor;
}
