// Shared authored values and the operators that read them.
#pragma once

#include <memory>

#include "variables/operator_base.h"

/// A data asset holding one value source, shared by many data objects.
template <class T>
class ValueAsset : public engine::Authored {
public:
    ValuePtr<T> value;
    std::string assetName;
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
/// The asset's value against vh; the type's default without an asset or without a value source.
template <class T, class Asset>
T ReadAsset(const std::shared_ptr<Asset>& asset, IVariableTable* vh) {
    if (!asset || !asset->value) return T{};
    return asset->value->GetValue(vh);
}
template <class Asset>
std::string AssetText(const std::shared_ptr<Asset>& asset) {
    return "Asset(" + (asset ? asset->assetName : std::string()) + ")";
}
}  // namespace operators

class OperatorBoolAsset : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Asset/Bool";
    std::shared_ptr<BoolValueAsset> asset;
    bool GetValue(IVariableTable* vh) const override { return operators::ReadAsset<bool>(asset, vh); }
    std::string ToString() const override { return operators::AssetText(asset); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};

class OperatorFloatAsset : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Asset/Float";
    std::shared_ptr<FloatValueAsset> asset;
    float GetValue(IVariableTable* vh) const override { return operators::ReadAsset<float>(asset, vh); }
    std::string ToString() const override { return operators::AssetText(asset); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};

class OperatorIntAsset : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Asset/Int";
    std::shared_ptr<IntValueAsset> asset;
    std::int32_t GetValue(IVariableTable* vh) const override {
        return operators::ReadAsset<std::int32_t>(asset, vh);
    }
    std::string ToString() const override { return operators::AssetText(asset); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }
};
