/*
 * Wakes the singleton base first, since this override replaces its Awake, then finds its image and
 * switches the node off.
 */
#include "ui/battle/flash_white_ui_controller.h"

#include "engine/field_visitor.h"
#include "engine/node.h"

void FlashWhiteUIController::Awake() {
    SingletonBehaviour<FlashWhiteUIController>::Awake();
    rawImage = GetComponent<ui::RawImage>();
    node().SetActive(false);
}

void FlashWhiteUIController::VisitFields(engine::FieldVisitor& v) {
    engine::Component::VisitFields(v);
    v.Field("rawImage", rawImage);
}
