// Bases of the authored components and data assets whose fields hold value sources, references and
// tasks. They add nothing: they mark the classes the authored-data serializer stores.
#pragma once

#include "engine/asset.h"
#include "engine/component.h"

/// A script component whose fields the authored-data serializer stores.
class FSBehaviour : public engine::Component {};
/// Base of the program's data components (action data, task runners, development components).
class VHBehaviour : public FSBehaviour {};

/// The asset twin of FSBehaviour.
class FSSriptableObject : public engine::Asset {};
/// Base of the program's data assets (value assets, task assets, buff, talent and equipment assets).
class VHScriptableObject : public FSSriptableObject {};

/// Serialisable base of the variable tables' authored data assets.
class VHAsset : public engine::Asset {};

/// An abstract script component without fields or operations.
class MasterComponent : public engine::Component {
protected:
    MasterComponent() = default;
};
