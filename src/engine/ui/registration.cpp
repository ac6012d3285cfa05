/*
 * Registers the UI component and asset types, along with the methods that bindings may call,
 * through macros at namespace scope. No function here has to run for that; the file only has to be
 * part of the program.
 */
#include "engine/ui/registration.h"

#include "engine/type_registry.h"
#include "engine/ui/animation_clip.h"
#include "engine/ui/animator.h"
#include "engine/ui/bindings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/line_renderer.h"
#include "engine/ui/pointer_bindings.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace ui {

// Empty on purpose: a call to it makes the linker keep this object file, which it could otherwise
// drop from a static library together with the registrations.
void RegisterTypes() {}

// The first string is the $type name written in authored data, so renaming one breaks data that
// uses it.
FRAY_REGISTER_TYPE(Rect, "UI.Rect", "UI/Rect");
FRAY_REGISTER_TYPE(Canvas, "UI.Canvas", "UI/Canvas");
FRAY_REGISTER_TYPE(CanvasScaler, "UI.CanvasScaler", "UI/Canvas Scaler");
FRAY_REGISTER_TYPE(CanvasGroup, "UI.CanvasGroup", "UI/Canvas Group");
// Has no fields of its own; its presence on a node is all it expresses.
FRAY_REGISTER_TYPE(RectClip, "UI.RectClip", "UI/Rect Clip");
FRAY_REGISTER_TYPE(Image, "UI.Image", "UI/Image");
FRAY_REGISTER_TYPE(RawImage, "UI.RawImage", "UI/Raw Image");
FRAY_REGISTER_TYPE(Text, "UI.Text", "UI/Text");
FRAY_REGISTER_TYPE(LineRenderer, "UI.LineRenderer", "UI/Line Renderer");
FRAY_REGISTER_TYPE(Button, "UI.Button", "UI/Button");
FRAY_REGISTER_TYPE(Toggle, "UI.Toggle", "UI/Toggle");
FRAY_REGISTER_TYPE(ToggleGroup, "UI.ToggleGroup", "UI/Toggle Group");
FRAY_REGISTER_TYPE(PointerBindings, "UI.PointerBindings", "UI/Pointer Bindings");
FRAY_REGISTER_TYPE(ClipPlayer, "UI.ClipPlayer", "UI/Clip Player");
FRAY_REGISTER_TYPE(Animator, "UI.Animator", "UI/Animator");
FRAY_REGISTER_TYPE(AnimationClip, "UI.AnimationClip", "UI/Animation Clip");

FRAY_BINDABLE(Button, Click);
FRAY_BINDABLE(Toggle, set_isOn);
FRAY_BINDABLE(ClipPlayer, Play);
FRAY_BINDABLE(ClipPlayer, Stop);
FRAY_BINDABLE(ClipPlayer, Rewind);
FRAY_BINDABLE(Animator, PlayState);

}  // namespace ui
