#pragma once
// The resource service of the targets that read their input as files: the
// fuzz input opens under the names a target gives it, a few fixed files
// under theirs, and every other name opens nothing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "vexo/core_creator.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace fuzzfiles {

struct Input {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::set<std::string> names;                // open the input
    std::map<std::string, std::string> fixed;  // open these bytes
};

inline Input& TheInput()
{
    static Input input;
    return input;
}

class Files : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const Input& input = TheInput();
        if (input.names.count(name.str()))
            return std::make_unique<vexo::resource::Memory>(input.data, input.size);
        const auto fixed = input.fixed.find(name.str());
        if (fixed != input.fixed.end())
            return std::make_unique<vexo::resource::Memory>(fixed->second.data(), fixed->second.size());
        return nullptr;
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

// The services of the creators given (each of them, or a base they share,
// the resource manager's creator), with Files as the resource root.
template <class... Creators>
struct ServicesWith : Creators... {
    ServicesWith() : vexo::resource::Manager::Creator([] { return std::make_unique<Files>(); }) {}
};

// The core services over Files.
using Services = ServicesWith<vexo::CoreCreator>;

// The input of this run under the names given.
inline void Serve(const uint8_t* data, size_t size, std::set<std::string> names,
                  std::map<std::string, std::string> fixed = {})
{
    Input& input = TheInput();
    input.data = data;
    input.size = size;
    input.names = std::move(names);
    input.fixed = std::move(fixed);
}

} // namespace fuzzfiles
