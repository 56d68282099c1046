#pragma once
// Batching renderers and the factory from which every render list takes one
// renderer of each registered kind. A renderer adds its batched geometry to
// the list as render models when the list is flushed.
#include <functional>
#include <memory>
#include <vector>

#include "vexo/singleton.h"

namespace vexo::lib3d::hard {

class Hardware;
class RenderList;

class RendererBase {
public:
    virtual ~RendererBase() = default;
    // The renderer kind's id.
    virtual int id() const = 0;
    // Drops everything batched for the frame.
    virtual void clear() = 0;
    // Appends the batched geometry to the list as render models for the hardware.
    virtual void flush(Hardware* hardware, RenderList& list) = 0;
};

// The next value of the process-wide renderer-kind counter (0 first).
int NextRendererId();

// Supplies id(): a kind takes the next counter value on its first call and
// keeps it.
template <class T>
class Renderer : public RendererBase {
public:
    static int kind_id()
    {
        static const int value = NextRendererId();
        return value;
    }
    int id() const override { return kind_id(); }
};

using RendererCreator = std::function<RendererBase*()>;
using RendererList = std::vector<std::unique_ptr<RendererBase>>;

// The registry of renderer creators, in order of registration.
class RendererFactory : public Singleton<RendererFactory> {
public:
    void add_creator(RendererCreator creator);
    // One new renderer of every registered kind, in registration order. A
    // creator that makes no renderer fails the call (std::invalid_argument,
    // "Null pointer in 'push_back()'"); the renderers made so far are deleted.
    std::unique_ptr<RendererList> create_renderers();

private:
    std::vector<RendererCreator> m_creators;
};

} // namespace vexo::lib3d::hard
