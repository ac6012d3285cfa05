// The UI's authored types ($type "UI.Rect", "UI.Canvas", ...) and bindable methods register from
// registration.cpp; calling RegisterTypes links them into a program that names them only in data.
#pragma once

namespace ui {

void RegisterTypes();

}  // namespace ui
