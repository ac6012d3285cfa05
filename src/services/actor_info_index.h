// The hero catalogue and its path builders belong to the units layer; the resource loaders reach
// them through this header.
#pragma once

#include "units/hero_catalogue.h"
