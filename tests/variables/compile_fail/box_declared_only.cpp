// Must not compile: a pointer to a class that is only declared here cannot be boxed, since its
// handle operations would differ from those of the units that see the class whole.
#include "variables/object.h"

class OnlyDeclared;

variables::object BoxIt(OnlyDeclared* p) {
    return variables::Box(p);
}
