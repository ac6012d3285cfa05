// Scene and template files: building trees, template instances, cloning, loading scenes by name.
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>

#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/layer_mask.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/serializer.h"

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
    std::int64_t id = -1;
    TransformFields transform;
    void VisitFields(FieldVisitor& v) override {
        v.Field("name", name);
        v.Field("active", active);
        v.Field("tag", tag);
        v.Field("id", id);
        v.Field("transform", transform);
    }
};

void ApplyTransform(Node& node, const TransformFields& t) {
    node.transform().set_localPosition(t.position);
    node.transform().set_localRotation(t.hasEuler ? Quaternion::Euler(t.eulerAngles) : t.rotation);
    node.transform().set_localScale(t.scale);
}

std::string Join(const std::string& path, const std::string& key) {
    return path + "/" + key;
}

class TreeBuilder {
public:
    TreeBuilder(std::string file, std::vector<std::string>* warnings)
        : file_(std::move(file)), warnings_(warnings) {}

    BuiltTree Build(const json& data) {
        if (!data.is_object()) throw DataError(file_, "", "expected an object with \"nodes\"");
        if (auto f = data.find("format"); f != data.end() && (!f->is_number_integer() || f->get<int>() != 1))
            throw DataError(file_, "/format", "unsupported format (this build reads format 1)");
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "format" && it.key() != "nodes")
                Warn("/" + it.key(), "unknown field '" + it.key() + "'");
        auto nodes = data.find("nodes");
        if (nodes == data.end() || !nodes->is_array())
            throw DataError(file_, "/nodes", "expected a list of nodes");
        BuiltTree tree;
        for (std::size_t i = 0; i < nodes->size(); ++i)
            tree.roots.push_back(BuildNode((*nodes)[i], "/nodes/" + std::to_string(i)));
        ReadPendingFields();
        return tree;
    }

    const std::map<std::int64_t, Object*>& ids() const { return ids_; }

private:
    struct PendingFields {
        Authored* target;
        const json* data;
        std::string path;
        std::vector<std::string> reserved;
    };
    struct Instance {
        std::map<std::int64_t, Object*> ids;  // template file id -> object of this instance
    };

    void Warn(const std::string& path, const std::string& message) {
        const std::string text = file_ + ": " + path + ": " + message;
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
        const json& key = ref["$ref"];
        if (key.is_number_integer()) {
            auto it = ids_.find(key.get<std::int64_t>());
            if (it != ids_.end()) return it->second;
            error = "$ref " + key.dump() + " names no object of this file";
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

    void RegisterId(std::int64_t id, Object* object, const std::string& path) {
        if (id < 0) return;
        if (!ids_.emplace(id, object).second)
            throw DataError(file_, Join(path, "id"),
                            "id " + std::to_string(id) + " is used twice in this file");
    }

    int ReadLayer(const json& node, const std::string& path) {
        auto it = node.find("layer");
        if (it == node.end()) return 0;
        if (it->is_number_integer()) {
            const int layer = it->get<int>();
            if (layer < 0 || layer > 31) throw DataError(file_, Join(path, "layer"), "layer must be 0..31");
            return layer;
        }
        if (it->is_string()) {
            const int layer = LayerMask::NameToLayer(it->get<std::string>());
            if (layer < 0)
                throw DataError(file_, Join(path, "layer"), "unknown layer '" + it->get<std::string>() + "'");
            return layer;
        }
        throw DataError(file_, Join(path, "layer"), "expected a layer name or number");
    }

    std::unique_ptr<Node> BuildNode(const json& data, const std::string& path) {
        if (!data.is_object()) throw DataError(file_, path, "expected a node object");
        if (data.contains("template")) return BuildInstance(data, path);
        NodeFields fields;
        ReadFields(fields, data, file_, path, Options(), {"layer", "components", "children"});
        std::unique_ptr<Node> node = SceneAccess::NewNode(fields.name);
        node->SetActive(fields.active);
        node->set_tag(fields.tag);
        node->set_layer(ReadLayer(data, path));
        ApplyTransform(*node, fields.transform);
        RegisterId(fields.id, node.get(), path);
        if (auto comps = data.find("components"); comps != data.end()) {
            if (!comps->is_array())
                throw DataError(file_, Join(path, "components"), "expected a list of components");
            for (std::size_t i = 0; i < comps->size(); ++i)
                BuildComponent(*node, (*comps)[i], Join(path, "components/" + std::to_string(i)));
        }
        if (auto children = data.find("children"); children != data.end()) {
            if (!children->is_array())
                throw DataError(file_, Join(path, "children"), "expected a list of nodes");
            for (std::size_t i = 0; i < children->size(); ++i)
                SceneAccess::AppendChild(
                    *node, BuildNode((*children)[i], Join(path, "children/" + std::to_string(i))));
        }
        return node;
    }

    void BuildComponent(Node& node, const json& data, const std::string& path) {
        if (!data.is_object()) throw DataError(file_, path, "expected a component object with \"$type\"");
        auto type = data.find("$type");
        if (type == data.end() || !type->is_string())
            throw DataError(file_, path, "expected a component object with \"$type\"");
        const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
        if (info == nullptr)
            throw DataError(file_, Join(path, "$type"),
                            "type '" + type->get<std::string>() + "' is not registered");
        if (info->kind != TypeKind::Component)
            throw DataError(file_, Join(path, "$type"), "type '" + info->name + "' is not a component");
        std::unique_ptr<Authored> created(info->create());
        auto* component = dynamic_cast<Component*>(created.get());
        created.release();
        node.AttachComponent(std::unique_ptr<Component>(component));
        if (auto id = data.find("id"); id != data.end()) {
            if (!id->is_number_integer()) throw DataError(file_, Join(path, "id"), "expected an integer id");
            RegisterId(id->get<std::int64_t>(), component, path);
        }
        if (auto enabled = data.find("enabled"); enabled != data.end()) {
            if (!enabled->is_boolean()) throw DataError(file_, Join(path, "enabled"), "expected a boolean");
            component->set_enabled(enabled->get<bool>());
        }
        pending_.push_back({component, &data, path, {"id", "enabled"}});
        components_.push_back({component, path});
    }

    std::unique_ptr<Node> BuildInstance(const json& data, const std::string& path) {
        const json& templ = data["template"];
        if (!templ.is_string())
            throw DataError(file_, Join(path, "template"), "expected a template resource path");
        const std::string resource = templ.get<std::string>();
        std::string why;
        if (!IsSafeResourcePath(resource, &why))
            throw DataError(file_, Join(path, "template"),
                            "refused resource path '" + resource + "': " + why);
        std::string error;
        Object* loaded = Resources::LoadObject(resource, &error);
        auto* source = dynamic_cast<Node*>(loaded);
        if (source == nullptr)
            throw DataError(file_, Join(path, "template"),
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
            Warn(Join(path, key), "unknown field '" + key + "'");
        }
        if (auto name = data.find("name"); name != data.end()) {
            if (!name->is_string()) throw DataError(file_, Join(path, "name"), "expected a string");
            root.set_name(name->get<std::string>());
        }
        if (auto active = data.find("active"); active != data.end()) {
            if (!active->is_boolean()) throw DataError(file_, Join(path, "active"), "expected a boolean");
            root.SetActive(active->get<bool>());
        }
        if (data.contains("layer")) root.set_layer(ReadLayer(data, path));
        if (auto tag = data.find("tag"); tag != data.end()) {
            if (!tag->is_string()) throw DataError(file_, Join(path, "tag"), "expected a string");
            root.set_tag(tag->get<std::string>());
        }
        if (auto t = data.find("transform"); t != data.end()) {
            TransformFields fields;
            fields.position = root.transform().localPosition();
            fields.rotation = root.transform().localRotation();
            fields.scale = root.transform().localScale();
            ReadFields(fields, *t, file_, Join(path, "transform"), Options());
            ApplyTransform(root, fields);
        }
        if (auto id = data.find("id"); id != data.end()) {
            if (!id->is_number_integer()) throw DataError(file_, Join(path, "id"), "expected an integer id");
            RegisterId(id->get<std::int64_t>(), &root, path);
        }
        if (auto overrides = data.find("overrides"); overrides != data.end()) {
            if (!overrides->is_object())
                throw DataError(file_, Join(path, "overrides"),
                                "expected an object of \"<id>.<field>\": value");
            for (auto it = overrides->begin(); it != overrides->end(); ++it)
                overrides_.push_back(
                    {&stored.ids, it.key(), &it.value(), Join(path, "overrides/" + it.key())});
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
        std::string path;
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
        const json single = json{{field, *o.value}};
        if (auto* node = dynamic_cast<Node*>(it->second)) {
            if (field == "layer") {
                node->set_layer(ReadLayer(single, o.path));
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
        overrideValues_.push_back(single);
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
    std::vector<std::pair<Component*, std::string>> components_;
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

std::filesystem::path SceneFile(std::string_view name, std::string& resourcePath) {
    CheckResourcePath(name);
    resourcePath =
        std::string(name).find('/') == std::string::npos ? "Scenes/" + std::string(name) : std::string(name);
    return Resources::root() / (resourcePath + ".scene.json");
}

void LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    std::string resourcePath;
    const std::filesystem::path file = SceneFile(name, resourcePath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw IOException("scene '" + name + "' not found (" + file.string() + ")");
    const nlohmann::json data = ReadJsonFile(file.string(), file.string());
    detail::BuiltTree tree = detail::BuildTree(data, file.string(), nullptr);
    const std::string sceneName = std::filesystem::path(resourcePath).filename().string();
    SceneManager::AdoptLoadedScene(sceneName, resourcePath, std::move(tree.roots), mode);
}

}  // namespace

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    std::string resourcePath;
    SceneFile(name, resourcePath);  // refuses a bad name at once, also when deferred
    const std::string n(name);
    if (PlayerLoop::inFrame())
        QueueLoad([n, mode] { LoadSceneNow(n, mode); });
    else
        LoadSceneNow(n, mode);
}

}  // namespace engine
