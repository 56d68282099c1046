#pragma once
// Background resources: queued by name when made, read whole into memory by
// the loader thread (or by Wait on the calling thread).
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace vexo::resource {

// A resource whose content arrives in the background.
class ResourceActive : public Resource {
public:
    // The first byte of the data (null while there is none).
    virtual const std::uint8_t* GetData() = 0;
    // True once a load has finished, successfully or not.
    virtual bool IsDone() = 0;
};

class ActiveMultithreadedLoader;

class ActiveMultithreaded : public ResourceActive {
public:
    // Keeps the name and joins the loader's queue (without a loader service
    // it stays unqueued, and Wait loads it). A resource larger than maxSize
    // bytes is refused before any of it is read: the load fails with no data
    // (IsOk and GetSize answer as for a name that did not open) and
    // IsOversized tells the two apart.
    explicit ActiveMultithreaded(const filesystem::String& name, std::int32_t maxSize = INT32_MAX);
    // Cancels a load not yet done, so the loader never touches a destroyed resource.
    ~ActiveMultithreaded() override;

    // Takes the resource out of the queue, or waits for the load in progress;
    // when it is still not done, loads it on the calling thread. Done afterwards.
    void Wait();

    // Over the data, like a memory resource; before the load is done the data is empty.
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Skip(std::int32_t count) override;
    // False when the name did not open or the read came up short (see IsDone).
    bool IsOk() override;
    std::int32_t GetSize() override;
    std::int32_t Tell() override { return m_position; }
    void Seek(std::int32_t position) override;
    const std::uint8_t* GetData() override;
    bool IsDone() override;
    // True once a load has found the resource larger than its bound.
    bool IsOversized() const { return m_oversized.load(std::memory_order_acquire); }
    // Once done: true when the name opened as a file on disk (a plain file,
    // such as one in the working folder), false when it came from a package
    // or did not open.
    bool IsLooseFile() const { return IsDoneConst() && m_looseFile; }

    const filesystem::String& GetName() const { return m_name; }

    // Whether the background-loader service exists (and its thread has not
    // been told to stop).
    static bool HasLoader();

    // The background-loader service: creates the loader, whose thread starts
    // at once. Refuses to exist twice.
    class Creator : public virtual Manager::Creator {
    public:
        Creator();
        ~Creator() override;
    };

private:
    friend class ActiveMultithreadedLoader;

    void Load();
    void Cancel();

    filesystem::String m_name;
    std::int32_t m_maxSize;
    std::unique_ptr<Resource> m_opened;
    std::vector<std::uint8_t> m_data;
    std::int32_t m_position = 0;
    std::atomic<bool> m_ok{true};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_oversized{false};
    bool m_looseFile = false; // written before m_done, read after it
    bool IsDoneConst() const { return m_done.load(std::memory_order_acquire); }
};

} // namespace vexo::resource
