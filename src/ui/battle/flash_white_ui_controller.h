// The HUD's full-screen flash image. It hides itself as soon as it first wakes; the render chain's
// screen-flash pass turns it on with its snapshot in `rawImage` and off again.
#pragma once

#include "core/singleton_behaviour.h"
#include "engine/ref.h"
#include "engine/ui/raw_image.h"

class FlashWhiteUIController : public SingletonBehaviour<FlashWhiteUIController> {
public:
    engine::Ref<ui::RawImage> rawImage;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};
