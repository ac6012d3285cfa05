// The bot layer's classes for data files.
#include "bots/ai_equip_list.h"
#include "bots/bot_controller.h"
#include "bots/fighter_bots.h"
#include "bots/res_load_ai_scheduler.h"
#include "bots/shooter_bots.h"
#include "engine/type_registry.h"

// Makes the concrete bot controllers, the equipment list and the scheduler known to the engine's
// type registry, each under a plain name and the same name with an "AI/" prefix. HeroBotController
// and FighterBotController have no entry, because they are abstract and cannot be created.
FRAY_REGISTER_TYPE(bots::BotController, "BotController", "AI/BotController");
FRAY_REGISTER_TYPE(bots::AvrilAIController, "AvrilAIController", "AI/AvrilAIController");
FRAY_REGISTER_TYPE(bots::VioletAIController, "VioletAIController", "AI/VioletAIController");
FRAY_REGISTER_TYPE(bots::DoctorAIController, "DoctorAIController", "AI/DoctorAIController");
FRAY_REGISTER_TYPE(bots::LilithAIController, "LilithAIController", "AI/LilithAIController");
FRAY_REGISTER_TYPE(bots::LoganAIController, "LoganAIController", "AI/LoganAIController");
FRAY_REGISTER_TYPE(bots::AIEquipList, "AIEquipList", "AI/AIEquipList");
FRAY_REGISTER_TYPE(bots::ResLoadAIScheduler, "ResLoadAIScheduler", "AI/ResLoadAIScheduler");
