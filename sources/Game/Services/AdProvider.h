#pragma once
// The interface of an advertising provider, as the advertising front uses
// it. Providers are owned by whoever registers them with the front.
#include <functional>

class AdProvider {
public:
    using Callback = std::function<void()>;

    // Starts loading (caching) an advertisement.
    virtual void Load() = 0;
    // True when an advertisement is loaded and can be shown.
    virtual bool IsReady() = 0;
    // Shows one; exactly one of the two callbacks is to be called when it
    // ends. The front never passes an empty callback.
    virtual void Show(Callback done, Callback failed) = 0;
    // Drops a loaded advertisement so that the next Load fetches a fresh one.
    // The game does not call it.
    virtual void Discard() {}
    // Takes a shown advertisement away.
    virtual void Hide() = 0;

protected:
    // Not deleted through this interface: the front never owns a provider.
    ~AdProvider() = default;
};
