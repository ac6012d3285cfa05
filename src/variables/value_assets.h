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

namespace expressions {

/// An operator that reads a shared value asset (`asset`, {"$asset": ...} in data): the asset's
/// source against the same table; the type's default without a live asset or without a source.
template <class Base, class Asset>
class AssetOperator : public Base {
public:
    engine::Ref<Asset> asset;
    std::string ToString() const override {
        const Asset* a = asset.get();
        return "Asset(" + (a ? a->name() : std::string()) + ")";
    }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("asset", asset); }

protected:
    template <class T>
    T Read(IVariableTable* vh) const {
        const Asset* a = asset.get();
        if (a == nullptr || !a->value) return T{};
        return a->value->GetValue(vh);
    }
};

}  // namespace expressions

class OperatorBoolAsset : public expressions::AssetOperator<TypedOperator<bool>, BoolValueAsset> {
public:
    static constexpr const char* kMenu = "Asset/Bool";
    bool GetValue(IVariableTable* vh) const override { return Read<bool>(vh); }
};

class OperatorFloatAsset : public expressions::AssetOperator<BaseFloatOperator, FloatValueAsset> {
public:
    static constexpr const char* kMenu = "Asset/Float";
    float GetValue(IVariableTable* vh) const override { return Read<float>(vh); }
};

class OperatorIntAsset : public expressions::AssetOperator<BaseIntOperator, IntValueAsset> {
public:
    static constexpr const char* kMenu = "Asset/Int";
    std::int32_t GetValue(IVariableTable* vh) const override { return Read<std::int32_t>(vh); }
};
