// The take-over of a capture point, declared here so that the global table can count take-overs
// without knowing the capture points above it. Sent as a bare signal on the point's dispatcher.
#pragma once

#include "core/game_event.h"

class ControlPoint_TakeOver : public GameEventOf<ControlPoint_TakeOver> {};
