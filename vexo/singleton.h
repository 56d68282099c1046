#pragma once

namespace vexo {

// Base of lazily created process-wide objects: the instance is made on the
// first request and kept until the process ends.
template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T& Instance()
    {
        static T* instance = new T;
        return *instance;
    }

protected:
    Singleton() = default;
};

} // namespace vexo
