/*
 * Each function constructs one exception and throws it, so control never returns to the caller.
 */
#include "engine/throw.h"

#include "engine/exception.h"

namespace engine {

void ThrowNullReference() {
    throw NullReferenceException();
}
void ThrowNullReference(const std::string& message) {
    throw NullReferenceException(message);
}
void ThrowInvalidCast() {
    throw InvalidCastException();
}

}  // namespace engine
