// The sides of a match. The enumeration is defined once, in the physics layer's filter source,
// which the collision filter needs below this layer.
#pragma once

#include "physics/unit_filter_source.h"
