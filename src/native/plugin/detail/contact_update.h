#pragma once
// Box2D's update of its contacts, as the plug-in runs it in place of the library's
// (box2d_contacts.cpp says why and how).
#include <cstdint>

namespace np {

// Contacts updated on this thread by the plug-in's update (the library's own counts none).
uint64_t ContactUpdatesOnThisThread();

}  // namespace np
