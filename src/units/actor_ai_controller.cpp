/*
 * Registers the bot controller base under the menu path "AI/ActorAIController".
 */
#include "units/actor_ai_controller.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(ActorAIController, "ActorAIController", "AI/ActorAIController");
