// Out-of-line throws of the engine's common failures, for headers that nearly every file includes:
// they can fail without carrying the exception types (engine/exception.h) into every translation unit.
#pragma once

#include <string>

namespace engine {

[[noreturn]] void ThrowNullReference();
[[noreturn]] void ThrowNullReference(const std::string& message);
[[noreturn]] void ThrowInvalidCast();

}  // namespace engine
