// Every battle template in assets/ (the heroes, what their pools and actions spawn, the level's items) clones
// the same with the direct field copy as through JSON, and the direct copy takes every component of them
// (none left to JSON).
#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "engine/component.h"
#include "engine/detail/scene_builder.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/serializer.h"
#include "engine/support/clone_image.h"
#include "engine/type_registry.h"

namespace {

using engine::detail::CloneFields;
using engine::detail::CloneTree;

// Clones each battle template twice, once by direct field copy and once through JSON, and requires
// equal images of the two trees. It then copies each component's fields directly from the template
// onto its JSON clone, to learn whether the direct path accepts that component. This copying comes
// after the comparison because it writes into the JSON clone.
TEST(TemplateClone, EveryTemplateClonesDirectlyAsThroughJson) {
    engine::PlayerLoop::Reset();
    testsupport::LogCapture log;
    auto templates = engine::Resources::LoadAll<engine::Node>("Prefabs/Actor");
    for (engine::Node* level : engine::Resources::LoadAll<engine::Node>("Prefabs/Level"))
        templates.push_back(level);
    // A loop over no templates would pass, so this count and sawHero guard against assets that did
    // not load.
    ASSERT_GE(templates.size(), 20u);
    bool sawHero = false;
    for (const engine::Node* original : templates) {
        SCOPED_TRACE(engine::Resources::PathOf(original));
        sawHero = sawHero || engine::Resources::PathOf(original) == "Prefabs/Actor/Doctor/Logic/Doctor_Logic";
        const auto direct = CloneTree(*original, CloneFields::Direct);
        const auto json = CloneTree(*original, CloneFields::ThroughJson);
        EXPECT_EQ(enginetest::CloneImage(*direct.root), enginetest::CloneImage(*json.root));
        for (const auto& [from, to] : json.mapping) {
            auto* component = dynamic_cast<engine::Component*>(to);
            if (component == nullptr) continue;
            auto* source = const_cast<engine::Component*>(dynamic_cast<const engine::Component*>(from));
            EXPECT_TRUE(engine::detail::CopyFieldsDirect(*source, *component,
                                                         [&json](engine::Object* o) {
                                                             // References to objects inside the template are
                                                             // turned to their counterparts in the clone; an
                                                             // object without a mapping is kept as it is.
                                                             auto it = json.mapping.find(o);
                                                             return it != json.mapping.end() ? it->second : o;
                                                         }))
                << engine::TypeRegistry::NameOf(typeid(*source)) << " on " << source->node().name();
        }
    }
    EXPECT_TRUE(sawHero);
    engine::PlayerLoop::Reset();
}

}  // namespace
