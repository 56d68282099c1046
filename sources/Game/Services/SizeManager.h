#pragma once
// The design sizes: the camera size the screens were laid out for
// ("data/default.camera") and the size of the playing field
// ("data/sizes.xml"), with the lengths the gameplay derives from the field's
// width. Read once, on first use, through the resource manager.
#include "vexo/singleton.h"

class SizeManager : public vexo::Singleton<SizeManager> {
public:
    // Reads both files. "data/default.camera" must be an XML document whose
    // root has a "CameraParallel" child; "data/sizes.xml" one whose root has a
    // "GameField" child (only direct children of the root count). "Width"
    // and "Height" are read as numbers; a missing attribute or one without a
    // digit gives 0. Throws vexo::Gluck (place "SizeManager::SizeManager")
    // with "Cannot found "data/sizes.xml"" when the sizes file does not open
    // or parse, "Cannot found GameField node in "data/sizes.xml"" without the
    // element, and "Cannot found "data/default.camera"" when the camera file
    // does not open, does not parse or has no "CameraParallel".
    SizeManager();

    const float cameraWidth;
    const float cameraHeight;
    const float fieldWidth;
    const float fieldHeight;

    // Fractions of the field's width (85, 65 and 35 of the design's 960).
    static constexpr float kLinkLengthFactor = 0.088541664f;
    static constexpr float kLinkReachFactor = 0.067708336f;
    static constexpr float kShapeRadiusFactor = 0.036458332f;

    // The distance within which two shapes link (field width x
    // kLinkLengthFactor).
    float GetLinkLength() const;
    // The distance at which a link's sprite has its natural width (field
    // width x kLinkReachFactor).
    float GetLinkReach() const;
    // A shape's circle radius (field width x kShapeRadiusFactor).
    float GetShapeRadius() const;

    // Reads the two files as the game does, refusing a size that is no
    // number above 0 (a vexo::GluckBadResource naming the file and line),
    // without making the instance (the content check).
    static void Check() { Read(); }

private:
    struct Sizes {
        float cameraWidth = 0, cameraHeight = 0, fieldWidth = 0, fieldHeight = 0;
    };
    explicit SizeManager(const Sizes& sizes);
    static Sizes Read();
};
