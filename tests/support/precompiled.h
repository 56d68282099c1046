#pragma once
// The headers nearly every test program includes, parsed once per build and
// precompiled for all test folders (see vexo_use_test_pch in
// cmake/Helpers.cmake): the standard library, GoogleTest and the engine's
// core, resources, properties, XML and scene nodes. A test still includes
// what it uses; this header only makes that cheap.
#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/core_creator.h"
#include "vexo/creator.h"
#include "vexo/filesystem/creator.h"
#include "vexo/filesystem/file.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/hardware_manager.h"
#include "vexo/logs.h"
#include "vexo/math/frustum.h"
#include "vexo/math/matrix.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"
#include "vexo/properties/dependency_property.h"
#include "vexo/properties/property_container.h"
#include "vexo/properties/text_form.h"
#include "vexo/resource/active.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"
#include "vexo/text/dictionary.h"
#include "vexo/wow_ptr.h"
#include "vexo/xml/object.h"
#include "vexo/xml/stream.h"
#include "vexo/yacsi/signal.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/creator.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
