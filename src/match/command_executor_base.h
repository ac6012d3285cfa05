// The executor of a frame stream's commands: one singleton component per command type that the
// streams hand every command of the logic frame about to run, in stream order.
#pragma once

#include <cstdint>

#include "core/singleton_behaviour.h"

namespace MTLS {

template <class T>
class CommandExecutor : public SingletonBehaviour<CommandExecutor<T>> {
public:
    virtual void Execute(std::int32_t playerId, const T& command) = 0;
};

}  // namespace MTLS
