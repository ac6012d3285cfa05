// Interface tasks: the value is evaluated once per call and written to every element of the list in
// order. The elements are direct references to components; one that is gone, or that is not the
// kind of element the task writes (ui_targets.h), is skipped.
#pragma once

#include <string>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

using UIElements = std::vector<engine::Ref<engine::Component>>;

/// "UI/SetEnable": the graphics' enabled flag.
class SetGraphicEnable : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetEnable";
    SetGraphicEnable();
    ValuePtr<bool> enable;
    UIElements graphics;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetCanvasEnable": the canvases' enabled flag.
class SetCanvasEnable : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetCanvasEnable";
    SetCanvasEnable();
    ValuePtr<bool> enable;
    UIElements canvas;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetAlpha": keeps each graphic's red, green and blue and replaces its alpha.
class SetAlpha : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetAlpha";
    SetAlpha();
    ValuePtr<float> alpha;
    UIElements graphics;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetCanvasGroupAlpha".
class SetCanvasGroupAlpha : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetCanvasGroupAlpha";
    SetCanvasGroupAlpha();
    ValuePtr<float> alpha;
    UIElements canvsGroups;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetText".
class SetUITextTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetText";
    SetUITextTask();
    ValuePtr<std::string> str;
    UIElements texts;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetColor".
class SetUIColorTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetColor";
    SetUIColorTask();
    ValuePtr<engine::Color> color;
    UIElements graphics;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetLineRenderColor": the colour of each line renderer's own material instance.
class SetLineRenderColor : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetLineRenderColor";
    SetLineRenderColor();
    ValuePtr<engine::Color> color;
    UIElements graphics;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetProgress": the fill amount of every image, then the progress of every progress bar.
class SetUIProgressTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetProgress";
    SetUIProgressTask();
    ValuePtr<float> progress;
    UIElements images;
    UIElements progressBars;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetSprite".
class SetUISpriteTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetSprite";
    SetUISpriteTask();
    ValuePtr<engine::Object*> sprite;
    UIElements images;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// "UI/SetTexture".
class SetTextureTextureTask : public SingletonInstantTask {
public:
    static constexpr const char* kMenu = "UI/SetTexture";
    SetTextureTextureTask();
    ValuePtr<engine::Object*> texture;
    UIElements rawImages;
    void Do(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace ActionPlayer
