// The names of the movement parameters, exported as variables so that authored data can name them
// through a variable instead of repeating the text.
#pragma once

#include <string>

#include "engine/component.h"

class AnimatorVariable : public engine::Component {
public:
    static inline std::string MoveParamter = "MovingSpeed";
    static inline std::string MoveTypeParamter = "Normal";
    static inline std::string MoveXParamter = "Move.X";
    static inline std::string MoveYParamter = "Move.Y";
};
