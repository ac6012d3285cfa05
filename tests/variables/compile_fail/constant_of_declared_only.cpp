// Must not compile: a constant of a pointer to a class that is only declared here would keep a raw
// pointer, where the units that see the class whole keep a handle for the same constant.
#include "variables/value_sources.h"

class OnlyDeclared;

auto MakeIt() {
    return Class<OnlyDeclared*>::Const();
}
