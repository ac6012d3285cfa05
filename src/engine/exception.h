// Failure types of the engine. Guards in game code catch exactly these, so a failure is always
// thrown explicitly, never provoked by dereferencing a null pointer.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Roots the engine's failures in one class, so a handler for Exception takes them all and what()
// returns the message through std::runtime_error. Catch it by reference: a copy made as a plain
// Exception loses the override, and TypeName() then answers "Exception".
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    /// Class name as the log shows it ("NullReferenceException").
    virtual const char* TypeName() const noexcept { return "Exception"; }
};

// Each expansion makes one class whose TypeName() is its own identifier turned into text by #Name,
// so the logged name follows a rename of the class. The default message lets a throw pass no
// argument.
#define FRAY_ENGINE_EXCEPTION(Name, Base, DefaultMessage)                             \
    class Name : public Base {                                                        \
    public:                                                                           \
        explicit Name(const std::string& message = DefaultMessage) : Base(message) {} \
        const char* TypeName() const noexcept override { return #Name; }              \
    };

// Order matters here, as a base has to be expanded before the classes built on it. A handler for
// ArgumentException also takes ArgumentNullException and ArgumentOutOfRangeException, so handlers
// for those two go before it.
FRAY_ENGINE_EXCEPTION(NullReferenceException, Exception,
                      "Object reference not set to an instance of an object.")
FRAY_ENGINE_EXCEPTION(InvalidCastException, Exception, "Specified cast is not valid.")
FRAY_ENGINE_EXCEPTION(NotImplementedException, Exception, "The method or operation is not implemented.")
FRAY_ENGINE_EXCEPTION(ArgumentException, Exception, "Value does not fall within the expected range.")
FRAY_ENGINE_EXCEPTION(ArgumentNullException, ArgumentException, "Value cannot be null.")
FRAY_ENGINE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException,
                      "Specified argument was out of the range of valid values.")
FRAY_ENGINE_EXCEPTION(InvalidOperationException, Exception,
                      "Operation is not valid due to the current state of the object.")
FRAY_ENGINE_EXCEPTION(IndexOutOfRangeException, Exception, "Index was outside the bounds of the array.")
FRAY_ENGINE_EXCEPTION(KeyNotFoundException, Exception, "The given key was not present in the dictionary.")
FRAY_ENGINE_EXCEPTION(FormatException, Exception, "Input string was not in a correct format.")
FRAY_ENGINE_EXCEPTION(IOException, Exception, "I/O error occurred.")

#undef FRAY_ENGINE_EXCEPTION

}  // namespace engine
