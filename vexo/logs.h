#pragma once
// The engine's log.
//
// The logging service owns two sink slots. A log statement asks for the
// current sink (the first slot) and writes to it when there is one. The
// engine itself installs no sink, so its log statements have no visible
// effect; a program may install one for diagnostics.
#include <memory>
#include <string>

#include "vexo/creator.h"

namespace vexo::logs {

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(const std::string& line) = 0;
};

// The logging service: both slots empty from the start. Never refuses; its
// destructor deletes whatever the slots hold and empties them.
class Creator : public virtual vexo::Creator {
public:
    // The application name is accepted and not used.
    explicit Creator(const std::string& applicationName = std::string());
    ~Creator() override;
};

// The current sink, or null (always null unless a program installed one).
Sink* CurrentSink();

// Puts a sink into slot 0 or 1 (other slots are ignored), replacing and
// deleting the one there. Does nothing while no logging service exists.
void InstallSink(int slot, std::unique_ptr<Sink> sink);

// One log statement: the line goes to the current sink, if any.
void Write(const std::string& line);

} // namespace vexo::logs
