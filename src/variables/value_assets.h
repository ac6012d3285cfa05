// Shared authored values and the operators that read them.
#pragma once

#include <memory>

#include "engine/ref.h"
#include "variables/authored_bases.h"
#include "variables/operator_base.h"

/// A data asset holding one value source, shared by many data objects.
template <class T>
class ValueAsset : public VHScriptableObject {
public:
    ValuePtr<T> value;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};

class BoolValueAsset : public ValueAsset<bool> {
public:
    static constexpr const char* kMenu = "IValue/Bool";
};
class FloatValueAsset : public ValueAsset<float> {
public:
    static constexpr const char* kMenu = "IValue/Float";
};
class IntValueAsset : public ValueAsset<std::int32_t> {
public:
    static constexpr const char* kMenu = "IValue/Int";
};

namespace operators {
/// The asset's value against vh; the type's default without a live asset or without a value source.
template <class T, class Asset>
T ReadAsset(const engine::Ref<Asset>& asset, IVariableTable* vh) {
    const Asset* a = asset.get();
    if (a == nullptr || !a->value) return T{};
    return a->value->GetValue(vh);
}
template <class Asset>
std::string AssetText(const engine::Ref<Asset>& asset) {
    const Asset* a = asset.get();
    return "Asset(" + (a ? a->name() : std::string()) + ")";
}
}  // namespace operators

class OperatorBoolAsset : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Asset/Bool";
    engine::Ref<BoolValueAsset> asset;
    bool GetValue(IVariableTable* vh) const override { return operators::ReadAsset<bool>(asset, vh); }
    std::string ToString() const override { return operators::AssetText(asset); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};

class OperatorFloatAsset : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Asset/Float";
    engine::Ref<FloatValueAsset> asset;
    float GetValue(IVariableTable* vh) const override { return operators::ReadAsset<float>(asset, vh); }
    std::string ToString() const override { return operators::AssetText(asset); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};

class OperatorIntAsset : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Asset/Int";
    engine::Ref<IntValueAsset> asset;
    std::int32_t GetValue(IVariableTable* vh) const override {
        return operators::ReadAsset<std::int32_t>(asset, vh);
    }
    std::string ToString() const override { return operators::AssetText(asset); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};
