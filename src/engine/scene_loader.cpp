// Scene and template files: building trees, template instances, cloning, loading scenes by name.
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>

#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/exception.h"
#include "engine/layer_mask.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/serializer.h"
#include "engine/text_escape.h"

namespace engine {
namespace detail {
namespace {

using nlohmann::json;

// File ids of loaded templates, by the template root's instance id.
std::map<int, std::map<std::int64_t, Ref<Object>>>& TemplateIds() {
    static std::map<int, std::map<std::int64_t, Ref<Object>>> ids;
    static bool registered = [] {
        ResetHandlers().push_back([] { TemplateIds().clear(); });
        return true;
    }();
    (void)registered;
    return ids;
}

struct TransformFields : Authored {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    Vector3 eulerAngles;
    Vector3 scale = Vector3::one();
    bool hasEuler = false;
    void VisitFields(FieldVisitor& v) override {
        v.Field("position", position);
        v.Field("rotation", rotation);
        if (v.Enter("euler")) {
            hasEuler = true;
            v.Value(eulerAngles);
            v.Leave();
        }
        v.Field("scale", scale);
    }
};

struct NodeFields : Authored {
    std::string name = "Node";
    bool active = true;
    std::string tag = "Untagged";
    TransformFields transform;
    void VisitFields(FieldVisitor& v) override {
        v.Field("name", name);
        v.Field("active", active);
        v.Field("tag", tag);
        v.Field("transform", transform);
    }
};

void ApplyTransform(Node& node, const TransformFields& t) {
    node.transform().set_localPosition(t.position);
    node.transform().set_localRotation(t.hasEuler ? Quaternion::Euler(t.eulerAngles) : t.rotation);
    node.transform().set_localScale(t.scale);
}

// Paths are chains of shared segments: building a tree costs one segment per value, and the pointer
// text is only made for an error or a warning.
class TreeBuilder {
public:
    TreeBuilder(std::string file, std::vector<std::string>* warnings)
        : file_(std::move(file)), warnings_(warnings) {}

    BuiltTree Build(const json& data) {
        const JsonPath root;
        if (!data.is_object()) throw DataError(file_, root, "expected an object with \"nodes\"");
        if (auto f = data.find("format");
            f != data.end() && JsonInteger(*f) != std::optional<std::int64_t>(1))
            throw DataError(file_, root.Key("format"),
                            "unsupported format " + JsonExcerpt(*f) + " (this build reads format 1)");
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "format" && it.key() != "nodes")
                Warn(root.Key(it.key()), "unknown field '" + it.key() + "'");
        auto nodes = data.find("nodes");
        if (nodes == data.end() || !nodes->is_array())
            throw DataError(file_, root.Key("nodes"), "expected a list of nodes");
        BuiltTree tree;
        const JsonPath nodesPath = root.Key("nodes");
        for (std::size_t i = 0; i < nodes->size(); ++i)
            tree.roots.push_back(BuildNode((*nodes)[i], nodesPath.Index(i)));
        ReadPendingFields();
        return tree;
    }

    const std::map<std::int64_t, Object*>& ids() const { return ids_; }

private:
    struct PendingFields {
        Authored* target;
        const json* data;
        JsonPath path;
        std::vector<std::string> reserved;
    };
    struct Instance {
        std::map<std::int64_t, Object*> ids;  // template file id -> object of this instance
    };

    void Warn(const JsonPath& path, const std::string& message) {
        const std::string text = LocatedText(file_, path.ToString(), message);
        if (warnings_ != nullptr)
            warnings_->push_back(text);
        else
            Debug::LogWarning(text);
    }

    ReadOptions Options() {
        ReadOptions options;
        options.warnings = warnings_;
        options.resolveRef = [this](const json& ref, std::string& error) { return Resolve(ref, error); };
        return options;
    }

    Object* Resolve(const json& ref, std::string& error) {
        const auto found = ref.find("$ref");
        if (found == ref.end()) {
            error = "expected {\"$ref\": id} or {\"$ref\": \"<instance name>/<id>\"}";
            return nullptr;
        }
        const json& key = *found;
        if (key.is_number()) {
            if (const auto id = JsonInteger(key)) {
                auto it = ids_.find(*id);
                if (it != ids_.end()) return it->second;
            }
            error = "$ref " + JsonExcerpt(key) + " names no object of this file";
            return nullptr;
        }
        if (key.is_string()) {
            const std::string text = key.get<std::string>();
            const std::size_t slash = text.rfind('/');
            if (slash != std::string::npos) {
                const std::string instance = text.substr(0, slash);
                std::int64_t id = 0;
                try {
                    std::size_t used = 0;
                    id = std::stoll(text.substr(slash + 1), &used);
                    if (used != text.size() - slash - 1) throw std::invalid_argument("id");
                } catch (const std::exception&) {
                    error = "$ref \"" + text + "\" is not \"<instance name>/<id>\"";
                    return nullptr;
                }
                auto inst = instances_.find(instance);
                if (inst == instances_.end()) {
                    error =
                        "$ref \"" + text + "\": no template instance named '" + instance + "' in this file";
                    return nullptr;
                }
                if (ambiguous_.count(instance) != 0) {
                    error =
                        "$ref \"" + text + "\": more than one template instance is named '" + instance + "'";
                    return nullptr;
                }
                auto it = inst->second->ids.find(id);
                if (it != inst->second->ids.end()) return it->second;
                error = "$ref \"" + text + "\": the template has no object with id " + std::to_string(id);
                return nullptr;
            }
        }
        error = "expected {\"$ref\": id} or {\"$ref\": \"<instance name>/<id>\"}";
        return nullptr;
    }

    // The optional "id" of a node, component or template instance: a whole number from 0 up.
    std::optional<std::int64_t> ReadId(const json& data, const JsonPath& path) {
        auto it = data.find("id");
        if (it == data.end()) return std::nullopt;
        const auto id = JsonInteger(*it);
        if (!id || *id < 0)
            throw DataError(file_, path.Key("id"),
                            "expected an id 0.." + std::to_string(INT64_MAX) + ", got " + JsonExcerpt(*it));
        return id;
    }

    void RegisterId(const std::optional<std::int64_t>& id, Object* object, const JsonPath& path) {
        if (!id) return;
        if (!ids_.emplace(*id, object).second)
            throw DataError(file_, path.Key("id"),
                            "id " + std::to_string(*id) + " is used twice in this file");
    }

    int ReadLayer(const json& node, const JsonPath& path) {
        auto it = node.find("layer");
        return it == node.end() ? 0 : ReadLayerValue(*it, path.Key("layer"));
    }

    int ReadLayerValue(const json& value, const JsonPath& at) {
        if (value.is_number()) {
            const auto layer = JsonInteger(value);
            if (!layer || *layer < 0 || *layer > 31)
                throw DataError(file_, at,
                                "expected a layer 0..31 or a layer name, got " + JsonExcerpt(value));
            return static_cast<int>(*layer);
        }
        if (value.is_string()) {
            const int layer = LayerMask::NameToLayer(value.get<std::string>());
            if (layer < 0) throw DataError(file_, at, "unknown layer '" + value.get<std::string>() + "'");
            return layer;
        }
        throw DataError(file_, at, "expected a layer name or number");
    }

    std::unique_ptr<Node> BuildNode(const json& data, const JsonPath& path) {
        if (!data.is_object()) throw DataError(file_, path, "expected a node object");
        if (data.contains("template")) return BuildInstance(data, path);
        NodeFields fields;
        ReadFields(fields, data, file_, path, Options(), {"id", "layer", "components", "children"});
        const auto id = ReadId(data, path);
        std::unique_ptr<Node> node = SceneAccess::NewNode(fields.name);
        node->SetActive(fields.active);
        node->set_tag(fields.tag);
        node->set_layer(ReadLayer(data, path));
        ApplyTransform(*node, fields.transform);
        RegisterId(id, node.get(), path);
        if (auto comps = data.find("components"); comps != data.end()) {
            const JsonPath compsPath = path.Key("components");
            if (!comps->is_array()) throw DataError(file_, compsPath, "expected a list of components");
            for (std::size_t i = 0; i < comps->size(); ++i)
                BuildComponent(*node, (*comps)[i], compsPath.Index(i));
        }
        if (auto children = data.find("children"); children != data.end()) {
            const JsonPath childrenPath = path.Key("children");
            if (!children->is_array()) throw DataError(file_, childrenPath, "expected a list of nodes");
            for (std::size_t i = 0; i < children->size(); ++i)
                SceneAccess::AppendChild(*node, BuildNode((*children)[i], childrenPath.Index(i)));
        }
        return node;
    }

    void BuildComponent(Node& node, const json& data, const JsonPath& path) {
        if (!data.is_object()) throw DataError(file_, path, "expected a component object with \"$type\"");
        auto type = data.find("$type");
        if (type == data.end() || !type->is_string())
            throw DataError(file_, path, "expected a component object with \"$type\"");
        const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
        if (info == nullptr)
            throw DataError(file_, path.Key("$type"),
                            "type '" + type->get<std::string>() + "' is not registered");
        if (info->kind != TypeKind::Component)
            throw DataError(file_, path.Key("$type"), "type '" + info->name + "' is not a component");
        const auto id = ReadId(data, path);
        std::unique_ptr<Authored> created(info->create());
        auto* component = dynamic_cast<Component*>(created.get());
        created.release();
        node.AttachComponent(std::unique_ptr<Component>(component));
        RegisterId(id, component, path);
        if (auto enabled = data.find("enabled"); enabled != data.end()) {
            if (!enabled->is_boolean()) throw DataError(file_, path.Key("enabled"), "expected a boolean");
            component->set_enabled(enabled->get<bool>());
        }
        pending_.push_back({component, &data, path, {"id", "enabled"}});
        components_.push_back({component, path});
    }

    std::unique_ptr<Node> BuildInstance(const json& data, const JsonPath& path) {
        const json& templ = data["template"];
        const JsonPath templatePath = path.Key("template");
        if (!templ.is_string()) throw DataError(file_, templatePath, "expected a template resource path");
        const std::string resource = templ.get<std::string>();
        std::string why;
        if (!IsSafeResourcePath(resource, &why))
            throw DataError(file_, templatePath, "refused resource path '" + resource + "': " + why);
        std::string error;
        Object* loaded = Resources::LoadObject(resource, &error);
        auto* source = dynamic_cast<Node*>(loaded);
        if (source == nullptr)
            throw DataError(file_, templatePath,
                            loaded == nullptr ? error : "resource '" + resource + "' is not a template");
        Clone clone = CloneTree(*source);
        Instance& stored = instanceStore_.emplace_back();
        for (auto& [id, ref] : TemplateIds()[source->GetInstanceID()])
            if (Object* original = ref.get())
                if (auto it = clone.mapping.find(original); it != clone.mapping.end())
                    stored.ids[id] = it->second;
        Node& root = *clone.root;
        for (auto it = data.begin(); it != data.end(); ++it) {
            const std::string& key = it.key();
            if (key == "template" || key == "overrides" || key == "name" || key == "active" || key == "id" ||
                key == "transform" || key == "layer" || key == "tag")
                continue;
            Warn(path.Key(key), "unknown field '" + key + "'");
        }
        if (auto name = data.find("name"); name != data.end()) {
            if (!name->is_string()) throw DataError(file_, path.Key("name"), "expected a string");
            root.set_name(name->get<std::string>());
        }
        if (auto active = data.find("active"); active != data.end()) {
            if (!active->is_boolean()) throw DataError(file_, path.Key("active"), "expected a boolean");
            root.SetActive(active->get<bool>());
        }
        if (data.contains("layer")) root.set_layer(ReadLayer(data, path));
        if (auto tag = data.find("tag"); tag != data.end()) {
            if (!tag->is_string()) throw DataError(file_, path.Key("tag"), "expected a string");
            root.set_tag(tag->get<std::string>());
        }
        if (auto t = data.find("transform"); t != data.end()) {
            TransformFields fields;
            fields.position = root.transform().localPosition();
            fields.rotation = root.transform().localRotation();
            fields.scale = root.transform().localScale();
            ReadFields(fields, *t, file_, path.Key("transform"), Options());
            ApplyTransform(root, fields);
        }
        RegisterId(ReadId(data, path), &root, path);
        if (auto overrides = data.find("overrides"); overrides != data.end()) {
            const JsonPath overridesPath = path.Key("overrides");
            if (!overrides->is_object())
                throw DataError(file_, overridesPath, "expected an object of \"<id>.<field>\": value");
            for (auto it = overrides->begin(); it != overrides->end(); ++it)
                overrides_.push_back({&stored.ids, it.key(), &it.value(), overridesPath.Key(it.key())});
        }
        const std::string instanceName = root.name();
        if (instances_.count(instanceName) != 0) ambiguous_.insert(instanceName);
        instances_[instanceName] = &stored;
        return std::move(clone.root);
    }

    struct PendingOverride {
        std::map<std::int64_t, Object*>* ids;
        std::string key;
        const json* value;
        JsonPath path;
    };

    void ApplyOverride(const PendingOverride& o) {
        const std::size_t dot = o.key.find('.');
        std::int64_t id = -1;
        try {
            if (dot == std::string::npos) throw std::invalid_argument("key");
            std::size_t used = 0;
            id = std::stoll(o.key.substr(0, dot), &used);
            if (used != dot) throw std::invalid_argument("key");
        } catch (const std::exception&) {
            throw DataError(file_, o.path, "an override key is \"<id>.<field>\"");
        }
        const std::string field = o.key.substr(dot + 1);
        auto it = o.ids->find(id);
        if (it == o.ids->end())
            throw DataError(file_, o.path, "the template has no object with id " + std::to_string(id));
        if (auto* node = dynamic_cast<Node*>(it->second)) {
            const json single = json{{field, *o.value}};
            if (field == "layer") {
                node->set_layer(ReadLayerValue(*o.value, o.path));
                return;
            }
            NodeFields fields;
            fields.name = node->name();
            fields.active = node->activeSelf();
            fields.tag = node->tag();
            fields.transform.position = node->transform().localPosition();
            fields.transform.rotation = node->transform().localRotation();
            fields.transform.scale = node->transform().localScale();
            json wrapped = single;
            if (field == "position" || field == "rotation" || field == "scale" || field == "euler")
                wrapped = json{{"transform", single}};
            ReadFields(fields, wrapped, file_, o.path, Options());
            node->set_name(fields.name);
            node->SetActive(fields.active);
            node->set_tag(fields.tag);
            ApplyTransform(*node, fields.transform);
            return;
        }
        auto* component = dynamic_cast<Component*>(it->second);
        if (component == nullptr) throw DataError(file_, o.path, "the override names no node or component");
        if (field == "enabled") {
            if (!o.value->is_boolean()) throw DataError(file_, o.path, "expected a boolean");
            component->set_enabled(o.value->get<bool>());
            return;
        }
        overrideValues_.push_back(json{{field, *o.value}});
        pending_.push_back({component, &overrideValues_.back(), o.path, {}});
    }

    void ReadPendingFields() {
        for (const PendingOverride& o : overrides_) ApplyOverride(o);
        const ReadOptions options = Options();
        for (const PendingFields& p : pending_)
            ReadFields(*p.target, *p.data, file_, p.path, options, p.reserved);
        for (auto& [component, path] : components_) {
            try {
                component->OnValidate();
            } catch (const DataError&) {
                throw;
            } catch (const Exception& e) {
                throw DataError(file_, path, e.what());
            }
        }
    }

    std::string file_;
    std::vector<std::string>* warnings_;
    std::map<std::int64_t, Object*> ids_;
    std::deque<Instance> instanceStore_;
    std::map<std::string, Instance*> instances_;
    std::set<std::string> ambiguous_;
    std::vector<PendingFields> pending_;
    std::vector<PendingOverride> overrides_;
    std::list<json> overrideValues_;
    std::vector<std::pair<Component*, JsonPath>> components_;
};

}  // namespace

BuiltTree BuildTree(const json& data, const std::string& file, std::vector<std::string>* warnings) {
    TreeBuilder builder(file, warnings);
    return builder.Build(data);
}

std::unique_ptr<Node> LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath) {
    const std::string display = file.string();
    const json data = ReadJsonFile(display, display);
    TreeBuilder builder(display, nullptr);
    BuiltTree tree = builder.Build(data);
    if (tree.roots.size() != 1) throw DataError(display, "/nodes", "a template has exactly one root node");
    std::unique_ptr<Node> root = std::move(tree.roots.front());
    SceneAccess::MarkTemplateRoot(*root);
    auto& ids = TemplateIds()[root->GetInstanceID()];
    for (auto& [id, object] : builder.ids()) ids[id] = Ref<Object>(object);
    (void)resourcePath;
    return root;
}

Clone CloneTree(const Node& original) {
    Clone clone;
    std::vector<std::pair<Component*, Component*>> components;
    // Copy the structure first, so that fields can refer to any copied object.
    std::function<std::unique_ptr<Node>(const Node&)> copy = [&](const Node& from) {
        std::unique_ptr<Node> to = SceneAccess::NewNode(from.name());
        clone.mapping[&from] = to.get();
        to->SetActive(from.activeSelf());
        to->set_layer(from.layer());
        to->set_tag(from.tag());
        to->transform().set_localPosition(from.transform().localPosition());
        to->transform().set_localRotation(from.transform().localRotation());
        to->transform().set_localScale(from.transform().localScale());
        for (auto& c : from.components()) {
            const Component& source = *c;
            const TypeInfo* info = TypeRegistry::Find(typeid(source));
            if (info == nullptr || info->kind != TypeKind::Component)
                throw InvalidOperationException("cannot clone '" + from.name() + "': component class " +
                                                ReadableTypeName(typeid(source)) + " is not registered");
            std::unique_ptr<Authored> created(info->create());
            auto* component = dynamic_cast<Component*>(created.get());
            created.release();
            to->AttachComponent(std::unique_ptr<Component>(component));
            component->set_enabled(c->enabled());
            clone.mapping[c.get()] = component;
            components.emplace_back(c.get(), component);
        }
        for (auto& child : from.children()) SceneAccess::AppendChild(*to, copy(*child));
        return to;
    };
    clone.root = copy(original);

    WriteOptions write;
    write.encodeRef = [](Object* target) {
        return json{{"$ptr", {target->refSlot(), target->refGeneration()}}};
    };
    ReadOptions read;
    read.resolveRef = [&clone](const json& ref, std::string& error) -> Object* {
        auto ptr = ref.find("$ptr");
        if (ptr == ref.end()) {
            error = "unexpected reference form";
            return nullptr;
        }
        Object* target =
            ObjectRegistry::Lookup((*ptr)[0].get<std::uint32_t>(), (*ptr)[1].get<std::uint32_t>());
        if (target == nullptr) {
            error = "the referenced object is gone";
            return nullptr;
        }
        auto it = clone.mapping.find(target);
        return it != clone.mapping.end() ? it->second : target;
    };
    std::vector<std::string> ignored;
    read.warnings = &ignored;
    const std::string file = "(clone of " + original.name() + ")";
    for (auto& [from, to] : components) {
        const json fields = WriteFields(*from, write);
        ReadFields(*to, fields, file, "", read);
    }
    return clone;
}

}  // namespace detail

namespace {

// Clones `original` under `parent` (or as a root of the active scene), places it, then runs the
// creation hooks of the copy.
detail::Clone Place(const Node& original, Node* parent, const Vector3* position, const Quaternion* rotation) {
    if (!IsAlive(&original)) throw NullReferenceException("the object to instantiate is destroyed");
    if (parent != nullptr && !IsAlive(parent)) throw NullReferenceException("the parent is destroyed");
    if (parent != nullptr && parent->isTemplate())
        throw InvalidOperationException("cannot instantiate into a template");
    detail::Clone clone = detail::CloneTree(original);
    Node* root = clone.root.get();
    if (parent != nullptr)
        SceneAccess::AppendChild(*parent, std::move(clone.root));
    else
        SceneAccess::AppendRoot(SceneManager::GetActiveScene(), std::move(clone.root));
    if (position != nullptr) root->transform().set_position(*position);
    if (rotation != nullptr) root->transform().set_rotation(*rotation);
    if (root->activeInHierarchy()) Lifecycle::Activate(*root);
    return clone;
}

}  // namespace

Node* Object::Instantiate(const Node& original, Node* parent) {
    detail::Clone clone = Place(original, parent, nullptr, nullptr);
    return dynamic_cast<Node*>(clone.mapping.at(&original));
}

Node* Object::Instantiate(const Node& original, const Vector3& position, const Quaternion& rotation,
                          Node* parent) {
    detail::Clone clone = Place(original, parent, &position, &rotation);
    return dynamic_cast<Node*>(clone.mapping.at(&original));
}

Object* Object::InstantiateComponent(const Object& component, Node* parent) {
    const auto* c = dynamic_cast<const Component*>(&component);
    if (c == nullptr || !IsAlive(c))
        throw NullReferenceException("the component to instantiate is destroyed");
    detail::Clone clone = Place(c->node(), parent, nullptr, nullptr);
    auto it = clone.mapping.find(c);
    return it != clone.mapping.end() && IsAlive(it->second) ? it->second : nullptr;
}

namespace {

// The resource path of a scene name ("Demo" is "Scenes/Demo"; a name with a folder is a path).
std::string ScenePath(std::string_view name) {
    CheckResourcePath(name);
    return std::string(name).find('/') == std::string::npos ? "Scenes/" + std::string(name)
                                                            : std::string(name);
}

void LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    const std::string resourcePath = ScenePath(name);
    const std::string relative = resourcePath + ".scene.json";
    std::string refused;
    const std::filesystem::path file = Resources::FileInsideRoot(relative, &refused);
    if (file.empty()) {
        const std::string where = " (" + (Resources::root() / relative).string() + ")";
        const std::string shown = "'" + EscapeControlBytes(name) + "'";
        throw IOException(refused.empty() ? "scene " + shown + " not found" + where
                                          : "refused scene " + shown + where + ": " + refused);
    }
    const nlohmann::json data = ReadJsonFile(file.string(), file.string());
    detail::BuiltTree tree = detail::BuildTree(data, file.string(), nullptr);
    const std::string sceneName = std::filesystem::path(resourcePath).filename().string();
    SceneManager::AdoptLoadedScene(sceneName, resourcePath, std::move(tree.roots), mode);
}

}  // namespace

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    ScenePath(name);  // refuses a bad name at once, also when deferred
    const std::string n(name);
    if (PlayerLoop::inFrame())
        QueueLoad([n, mode] { LoadSceneNow(n, mode); });
    else
        LoadSceneNow(n, mode);
}

}  // namespace engine
