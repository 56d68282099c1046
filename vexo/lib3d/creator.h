#pragma once
// The scene service: the engine mix-in that brings up everything the scene
// graph needs and registers the engine's node types, so that scene files and
// code can make nodes by type name.
//
// Start-up order when it is the most derived class (each a virtual base,
// built once; the reverse order on shutdown):
//   1-7. CoreCreator: logging, path macros, resource manager (default root
//        provider), background loader, per-frame lists, dictionary holder,
//        XML service;
//   8.   the node types, one node::Creator<T> each, in this order:
//        CameraParallel, CameraPerspective, Sprite, SimpleSprite,
//        TiledSprite, FragmentSprite, NinePatchSprite, Pie, Text, Bounds,
//        Void, SubScene, Mesh, Plane, Panel, Grid, StackPanel, GroupPanel,
//        Margins, Rectangle, Line, Ellipse, Spline (each type joins the base
//        list below at its place when it is written);
//   9.   the renderer factory with the sprite-batch renderer;
//   10.  the rendering hardware list;
//   11.  the text library with default cache limits;
//   12.  the animation loaders (vexo::animation::Creator).
// Its own work: "Node" registered with the factory of Bounds, so scene
// elements "Node" and "Bounds" both make a Bounds.
#include "vexo/animation/creator.h"
#include "vexo/core_creator.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/camera_perspective.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/layout/grid.h"
#include "vexo/lib3d/node/layout/group_panel.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/panel.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/mesh.h"
#include "vexo/lib3d/node/nine_patch_sprite.h"
#include "vexo/lib3d/node/pie.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/shape/ellipse.h"
#include "vexo/lib3d/node/shape/line.h"
#include "vexo/lib3d/node/shape/rectangle.h"
#include "vexo/lib3d/node/shape/spline.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/sub_scene.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/tiled_sprite.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/lib3d/quillet_creator.h"

namespace vexo::lib3d {

class Creator : public virtual CoreCreator,
                public virtual node::Creator<node::CameraParallel>,
                public virtual node::Creator<node::CameraPerspective>,
                public virtual node::Creator<node::Sprite>,
                public virtual node::Creator<node::SimpleSprite>,
                public virtual node::Creator<node::TiledSprite>,
                public virtual node::Creator<node::FragmentSprite>,
                public virtual node::Creator<node::NinePatchSprite>,
                public virtual node::Creator<node::Pie>,
                public virtual node::Creator<node::Text>,
                public virtual node::Creator<node::Bounds>,
                public virtual node::Creator<node::Void>,
                public virtual node::Creator<node::SubScene>,
                public virtual node::Creator<node::Mesh>,
                public virtual node::Creator<node::Plane>,
                public virtual node::Creator<node::layout::Panel>,
                public virtual node::Creator<node::layout::Grid>,
                public virtual node::Creator<node::layout::StackPanel>,
                public virtual node::Creator<node::layout::GroupPanel>,
                public virtual node::Creator<node::layout::Margins>,
                public virtual node::Creator<node::shape::Rectangle>,
                public virtual node::Creator<node::shape::Line>,
                public virtual node::Creator<node::shape::Ellipse>,
                public virtual node::Creator<node::shape::Spline>,
                public virtual hard::Creator,
                public virtual HardwareManager<hard::Hardware>::Creator,
                public virtual QuilletCreator,
                public virtual animation::Creator {
public:
    Creator();
    ~Creator() override;
};

} // namespace vexo::lib3d
