// The action kinds that machine files may name: "$type" -> factory, with the menu path under which
// the authoring tool offers the kind.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ActionPlayer {

class BaseActionData;

class ActionDataKinds {
public:
    struct Kind {
        std::string name;
        std::string menuPath;
        std::function<std::unique_ptr<BaseActionData>()> create;
    };

    template <class T>
    static void Register(std::string name, std::string menuPath) {
        Add({std::move(name), std::move(menuPath), [] { return std::unique_ptr<BaseActionData>(new T()); }});
    }
    /// A name registered twice keeps its first kind.
    static void Add(Kind kind);
    static const Kind* Find(std::string_view name);
    /// Every kind, in name order.
    static std::vector<const Kind*> All();
};

}  // namespace ActionPlayer
