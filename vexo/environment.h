#pragma once
// The platform environment: what the running program learns from its
// surroundings. The game installs its own; the default answers nothing.
#include <string>

class EnvironmentImpl {
public:
    EnvironmentImpl() = default;
    virtual ~EnvironmentImpl();

    // The two-letter language code; empty here.
    virtual std::string GetLanguage();

    // The installed environment, a default one until SetInstance is called.
    static EnvironmentImpl& Instance();
    // Takes ownership of a new environment and deletes the previous one
    // (nothing happens when it is the installed one already). Null is ignored.
    static void SetInstance(EnvironmentImpl* environment);

    EnvironmentImpl(const EnvironmentImpl&) = delete;
    EnvironmentImpl& operator=(const EnvironmentImpl&) = delete;
};
