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
#include "engine/validate.h"

namespace engine {
namespace detail {
namespace {

using nlohmann::json;

// File ids of loaded templates, by the template root's instance id.
std::map<int, std::map<std::int64_t, Ref<Object>>>& TemplateIds() {
    static std::map<int, std::map<std::int64_t, Ref<Object>>> ids;
    // Runs once, on the first call: it registers a handler that empties the table at a reset, so
    // ids of templates from before the reset are not found again.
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
    // Tells an authored "euler" of zero from a missing one, which the value of eulerAngles alone
    // could not.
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

// The initial values stand for fields the data leaves out. A caller that changes an existing node
// must therefore fill in the node's present values first, as ApplyOverride does. The id, layer,
// components and children are not visited here; TreeBuilder reads them itself.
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
    // When the data gives both forms of rotation, "euler" wins.
    node.transform().set_localRotation(t.hasEuler ? Quaternion::Euler(t.eulerAngles) : t.rotation);
    node.transform().set_localScale(t.scale);
}

// Paths are chains of shared segments: building a tree costs one segment per value, and the pointer
// text is only made for an error or a warning.
//
// Loading throws at the first fault. In the collecting mode (validation) every fault goes through
// Fault(), which records it and returns; the caller then leaves the faulty part out and goes on.
class TreeBuilder {
public:
    TreeBuilder(std::string file, const BuildOptions& options)
        : file_(std::move(file)),
          warnings_(options.warnings),
          faults_(options.faults),
          fieldsRead_(options.fieldsRead) {}

    // Works in two passes. The first makes the nodes and components and registers their ids; the
    // second, ReadPendingFields, reads the component fields. That is why a $ref may name an object
    // that stands further down in the file. The queues between the passes hold pointers into
    // `data`, so it must stay unchanged until Build returns.
    BuiltTree Build(const json& data) {
        BuiltTree tree;
        tree_ = &tree;
        const JsonPath root;
        if (!data.is_object()) {
            Fault(root, "expected an object with \"nodes\"");
            return tree;
        }
        // A missing "format" is accepted; a fault arises when one is given and it is not the
        // integer 1.
        if (auto f = data.find("format");
            f != data.end() && JsonInteger(*f) != std::optional<std::int64_t>(1))
            Fault(root.Key("format"),
                  "unsupported format " + JsonExcerpt(*f) + " (this build reads format 1)");
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "format" && it.key() != "nodes")
                Warn(root.Key(it.key()), "unknown field '" + it.key() + "'");
        auto nodes = data.find("nodes");
        if (nodes == data.end() || !nodes->is_array()) {
            Fault(root.Key("nodes"), "expected a list of nodes");
            return tree;
        }
        const JsonPath nodesPath = root.Key("nodes");
        // The index in the path is the position in the file, so a node left out while collecting
        // does not shift the paths of those after it.
        for (std::size_t i = 0; i < nodes->size(); ++i)
            if (auto node = BuildNode((*nodes)[i], nodesPath.Index(i))) tree.roots.push_back(std::move(node));
        ReadPendingFields(tree);
        tree_ = nullptr;
        return tree;
    }

    const std::map<std::int64_t, Object*>& ids() const { return ids_; }

private:
    // Fields that wait until the whole tree exists. `data` points into the file's json or into
    // overrideValues_, and both must keep their addresses until the second pass has read them.
    struct PendingFields {
        Authored* target;
        const json* data;
        JsonPath path;
        std::vector<std::string> reserved;
        std::string wrapping = {};  // an override's value: the pointer of the field in `data`
    };
    struct Instance {
        std::map<std::int64_t, Object*> ids;  // template file id -> object of this instance
    };

    bool collecting() const { return faults_ != nullptr; }

    // A fault of the file at `path`: thrown while loading, recorded while collecting.
    void Fault(const JsonPath& path, const std::string& message) {
        if (!collecting()) throw DataError(file_, path, message);
        faults_->push_back({DataFault::Severity::Error, file_, path.ToString(), message});
    }

    // While collecting, the parts of a warning stay separate. Otherwise they are joined into one
    // text, which goes to the caller's list or, without a list, to the log.
    void Warn(const JsonPath& path, const std::string& message) {
        if (collecting()) {
            faults_->push_back({DataFault::Severity::Warning, file_, path.ToString(), message});
            return;
        }
        const std::string text = LocatedText(file_, path.ToString(), message);
        if (warnings_ != nullptr)
            warnings_->push_back(text);
        else
            Debug::LogWarning(text);
    }

    // Collecting: where an object was authored, for the findings about it.
    void Remember(const Object* object, const JsonPath& path, const json* data) {
        if (collecting()) tree_->origins[object] = Origin{path, data, nullptr};
    }

    // Collecting: a node, component or template instance left out. References to it stay empty
    // without a further fault, since its own fault is reported.
    void LeaveOut(const json& data) {
        if (!data.is_object()) return;
        if (auto id = data.find("id"); id != data.end())
            if (const auto value = JsonInteger(*id)) leftOutIds_.insert(*value);
        // The instance is remembered by its authored name. Without one it would have taken the
        // name of the template's root, which is not known when the instance is left out.
        if (auto name = data.find("name");
            name != data.end() && name->is_string() && data.contains("template"))
            leftOutInstances_.insert(name->get<std::string>());
    }

    // The callback captures this builder, so the options must not outlive it.
    ReadOptions Options() {
        ReadOptions options;
        options.warnings = warnings_;
        options.faults = faults_;
        options.resolveRef = [this](const json& ref, std::string& error) { return Resolve(ref, error); };
        return options;
    }

    // Null has two meanings here. With `error` filled in, the reference is wrong and the text says
    // why; with `error` left as it came, the target was left out and its own fault is already
    // recorded, so the reference just stays empty.
    Object* Resolve(const json& ref, std::string& error) {
        const auto found = ref.find("$ref");
        if (found == ref.end()) {
            error = "expected {\"$ref\": id} or {\"$ref\": \"<instance name>/<id>\"}";
            return nullptr;
        }
        const json& key = *found;
        if (key.is_number()) {
            if (const auto id = JsonInteger(key)) {
                // ids_ covers the objects authored in this file and the roots of template
                // instances that have an id. Objects inside an instance need the string form,
                // since two instances of one template share the same inner ids.
                auto it = ids_.find(*id);
                if (it != ids_.end()) return it->second;
                if (leftOutIds_.count(*id) != 0) return nullptr;  // empty error: reported already
            }
            error = "$ref " + JsonExcerpt(key) + " names no object of this file";
            return nullptr;
        }
        if (key.is_string()) {
            const std::string text = key.get<std::string>();
            // Split at the last slash, so an instance name may itself hold slashes: "Left/Gun/7"
            // is id 7 of the instance "Left/Gun".
            const std::size_t slash = text.rfind('/');
            if (slash != std::string::npos) {
                const std::string instance = text.substr(0, slash);
                std::int64_t id = 0;
                try {
                    // stoll stops at the first character it cannot use, so the used length is
                    // compared with the whole tail. For "Gun/12ab" it uses 2 characters of 4, and
                    // the reference is refused. A number too large for the type throws by itself
                    // and ends in the same message.
                    std::size_t used = 0;
                    id = std::stoll(text.substr(slash + 1), &used);
                    if (used != text.size() - slash - 1) throw std::invalid_argument("id");
                } catch (const std::exception&) {
                    error = "$ref \"" + text + "\" is not \"<instance name>/<id>\"";
                    return nullptr;
                }
                auto inst = instances_.find(instance);
                if (inst == instances_.end()) {
                    if (leftOutInstances_.count(instance) != 0) return nullptr;  // reported already
                    error =
                        "$ref \"" + text + "\": no template instance named '" + instance + "' in this file";
                    return nullptr;
                }
                // instances_ holds just the last instance of a doubled name, so the reference is
                // refused rather than bound to whichever came last.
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
        if (!id || *id < 0) {
            Fault(path.Key("id"),
                  "expected an id 0.." + std::to_string(INT64_MAX) + ", got " + JsonExcerpt(*it));
            return std::nullopt;
        }
        return id;
    }

    // emplace keeps the first object under an id. When collecting goes on after the fault,
    // references to a doubled id therefore lead to the first object.
    void RegisterId(const std::optional<std::int64_t>& id, Object* object, const JsonPath& path) {
        if (!id) return;
        if (!ids_.emplace(*id, object).second)
            Fault(path.Key("id"), "id " + std::to_string(*id) + " is used twice in this file");
    }

    // Empty both for a missing layer and for a faulty one, so the caller leaves the node's layer
    // as it is in either case.
    std::optional<int> ReadLayer(const json& node, const JsonPath& path) {
        auto it = node.find("layer");
        if (it == node.end()) return std::nullopt;
        return ReadLayerValue(*it, path.Key("layer"));
    }

    // Shared by the "layer" of a node and by an override of it; the two differ only in the path a
    // fault is reported at.
    std::optional<int> ReadLayerValue(const json& value, const JsonPath& at) {
        if (value.is_number()) {
            const auto layer = JsonInteger(value);
            if (!layer || *layer < 0 || *layer > 31) {
                Fault(at, "expected a layer 0..31 or a layer name, got " + JsonExcerpt(value));
                return std::nullopt;
            }
            return static_cast<int>(*layer);
        }
        if (value.is_string()) {
            const int layer = LayerMask::NameToLayer(value.get<std::string>());
            if (layer < 0) {
                Fault(at, "unknown layer '" + value.get<std::string>() + "'");
                return std::nullopt;
            }
            return layer;
        }
        Fault(at, "expected a layer name or number");
        return std::nullopt;
    }

    // A boolean or string property of a template instance or an override: the value, or a fault.
    const json* Typed(const json& data, const char* key, bool (json::*is)() const noexcept, const char* kind,
                      const JsonPath& path) {
        // `is` is one of json's own type tests, passed as a member pointer. Null comes back for a
        // missing key and for a wrong type alike, and the instance then keeps what the template
        // gave it.
        auto it = data.find(key);
        if (it == data.end()) return nullptr;
        if (!((*it).*is)()) {
            Fault(path.Key(key), std::string("expected a ") + kind);
            return nullptr;
        }
        return &*it;
    }

    // Returns null for a node left out while collecting, which callers must check. A node with
    // "template" takes the other route, through BuildInstance, where "components" and "children"
    // are not read.
    std::unique_ptr<Node> BuildNode(const json& data, const JsonPath& path) {
        if (!data.is_object()) {
            Fault(path, "expected a node object");
            return nullptr;
        }
        if (data.contains("template")) return BuildInstance(data, path);
        NodeFields fields;
        // The names in braces are the ones this class reads itself, outside NodeFields.
        ReadFields(fields, data, file_, path, Options(), {"id", "layer", "components", "children"});
        const auto id = ReadId(data, path);
        std::unique_ptr<Node> node = SceneAccess::NewNode(fields.name);
        node->SetActive(fields.active);
        node->set_tag(fields.tag);
        if (const auto layer = ReadLayer(data, path)) node->set_layer(*layer);
        ApplyTransform(*node, fields.transform);
        RegisterId(id, node.get(), path);
        Remember(node.get(), path, &data);
        if (auto comps = data.find("components"); comps != data.end()) {
            const JsonPath compsPath = path.Key("components");
            if (!comps->is_array())
                Fault(compsPath, "expected a list of components");
            else
                for (std::size_t i = 0; i < comps->size(); ++i)
                    BuildComponent(*node, (*comps)[i], compsPath.Index(i));
        }
        if (auto children = data.find("children"); children != data.end()) {
            const JsonPath childrenPath = path.Key("children");
            if (!children->is_array())
                Fault(childrenPath, "expected a list of nodes");
            else
                for (std::size_t i = 0; i < children->size(); ++i)
                    if (auto child = BuildNode((*children)[i], childrenPath.Index(i)))
                        SceneAccess::AppendChild(*node, std::move(child));
        }
        return node;
    }

    // Attaches the component at once, so that its id can be referred to, but only queues its
    // fields: a reference in them may name an object not built yet.
    void BuildComponent(Node& node, const json& data, const JsonPath& path) {
        auto type = data.is_object() ? data.find("$type") : data.end();
        // The order of the tests matters: `type` may be dereferenced only after it is known not to
        // be end().
        if (!data.is_object() || type == data.end() || !type->is_string()) {
            Fault(path, "expected a component object with \"$type\"");
            LeaveOut(data);
            return;
        }
        const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
        if (info == nullptr || info->kind != TypeKind::Component) {
            Fault(path.Key("$type"), info == nullptr
                                         ? "type '" + type->get<std::string>() + "' is not registered"
                                         : "type '" + info->name + "' is not a component");
            LeaveOut(data);
            return;
        }
        const auto id = ReadId(data, path);
        // The registry creates the object as an Authored. release() gives up that ownership before
        // the node takes the same object as a Component, so it does not end up with two owners.
        std::unique_ptr<Authored> created(info->create());
        auto* component = dynamic_cast<Component*>(created.get());
        created.release();
        node.AttachComponent(std::unique_ptr<Component>(component));
        RegisterId(id, component, path);
        Remember(component, path, &data);
        if (auto enabled = data.find("enabled"); enabled != data.end()) {
            if (!enabled->is_boolean())
                Fault(path.Key("enabled"), "expected a boolean");
            else
                component->set_enabled(enabled->get<bool>());
        }
        // "id" and "enabled" are read right here, so they go along as reserved names, together
        // with the computed fields of the type, when the remaining fields are read later.
        std::vector<std::string> reserved{"id", "enabled"};
        for (std::string& field : ComputedFieldsOf(info->name)) reserved.push_back(std::move(field));
        pending_.push_back({component, &data, path, std::move(reserved)});
        // A second list, for the OnValidate calls after all fields are read. It holds a reference,
        // as the component may be gone by then.
        components_.push_back({Ref<Component>(component), path});
    }

    // Copies the template and lays the instance's own properties over the copy. The overrides are
    // queued instead and applied in the second pass, so where an override and a property of the
    // instance set the same thing on the root, the override wins.
    std::unique_ptr<Node> BuildInstance(const json& data, const JsonPath& path) {
        const json& templ = *data.find("template");
        const JsonPath templatePath = path.Key("template");
        if (!templ.is_string()) {
            Fault(templatePath, "expected a template resource path");
            LeaveOut(data);
            return nullptr;
        }
        const std::string resource = templ.get<std::string>();
        std::string why;
        if (!IsSafeResourcePath(resource, &why)) {
            Fault(templatePath, "refused resource path '" + resource + "': " + why);
            LeaveOut(data);
            return nullptr;
        }
        std::string error;
        Object* loaded = Resources::LoadObject(resource, &error);
        auto* source = dynamic_cast<Node*>(loaded);
        if (source == nullptr) {
            Fault(templatePath, loaded == nullptr ? error : "resource '" + resource + "' is not a template");
            LeaveOut(data);
            return nullptr;
        }
        Clone clone = CloneTree(*source);
        Instance& stored = instanceStore_.emplace_back();
        // Translates the template's file ids to this copy. If id 4 names a component of the
        // template, the mapping leads from that component to its copy, and stored.ids[4] becomes
        // the copy. An object destroyed since the template was loaded gets no entry.
        for (auto& [id, ref] : TemplateIds()[source->GetInstanceID()])
            if (Object* original = ref.get())
                if (auto it = clone.mapping.find(original); it != clone.mapping.end())
                    stored.ids[id] = it->second;
        Node& root = *clone.root;
        // "components" and "children" are not among the known keys: an instance cannot add any,
        // and gets a warning for them as for any unknown field.
        for (auto it = data.begin(); it != data.end(); ++it) {
            const std::string& key = it.key();
            if (key == "template" || key == "overrides" || key == "name" || key == "active" || key == "id" ||
                key == "transform" || key == "layer" || key == "tag")
                continue;
            Warn(path.Key(key), "unknown field '" + key + "'");
        }
        if (const json* name = Typed(data, "name", &json::is_string, "string", path))
            root.set_name(name->get<std::string>());
        if (const json* active = Typed(data, "active", &json::is_boolean, "boolean", path))
            root.SetActive(active->get<bool>());
        if (const auto layer = ReadLayer(data, path)) root.set_layer(*layer);
        if (const json* tag = Typed(data, "tag", &json::is_string, "string", path))
            root.set_tag(tag->get<std::string>());
        if (auto t = data.find("transform"); t != data.end()) {
            // Starts from the transform the template gave the copy, so an instance that authors
            // just "position" keeps the template's rotation and scale.
            TransformFields fields;
            fields.position = root.transform().localPosition();
            fields.rotation = root.transform().localRotation();
            fields.scale = root.transform().localScale();
            ReadFields(fields, *t, file_, path.Key("transform"), Options());
            ApplyTransform(root, fields);
        }
        // The root of the instance gets an id in this file's own numbering, so a plain number in
        // $ref reaches it.
        RegisterId(ReadId(data, path), &root, path);
        if (auto overrides = data.find("overrides"); overrides != data.end()) {
            const JsonPath overridesPath = path.Key("overrides");
            if (!overrides->is_object())
                Fault(overridesPath, "expected an object of \"<id>.<field>\": value");
            else
                for (auto it = overrides->begin(); it != overrides->end(); ++it)
                    overrides_.push_back({&stored.ids, it.key(), &it.value(), overridesPath.Key(it.key())});
        }
        // References find the instance by the name its root has at this point: the authored one,
        // or else the template's. An override that renames the root is applied later and does not
        // change this key.
        const std::string instanceName = root.name();
        if (instances_.count(instanceName) != 0) ambiguous_.insert(instanceName);
        instances_[instanceName] = &stored;
        if (collecting()) {
            // One origin shared by all objects of the copy. Its id table is the reverse of
            // stored.ids, from object to id, because Locate starts from an object.
            auto origin = std::make_shared<InstanceOrigin>();
            origin->resource = resource;
            origin->root = &root;
            for (auto& [id, object] : stored.ids) origin->ids[object] = id;
            for (auto& [original, copy] : clone.mapping) tree_->origins[copy] = Origin{path, nullptr, origin};
        }
        return std::move(clone.root);
    }

    // `ids` points into instanceStore_ and `value` into the json of the file; both must stay in
    // place until ApplyOverride has run.
    struct PendingOverride {
        std::map<std::int64_t, Object*>* ids;
        std::string key;
        const json* value;
        JsonPath path;
    };

    // A node's property is set straight away, while a component's field joins pending_ and is read
    // with the others, since it may hold a reference.
    void ApplyOverride(const PendingOverride& o) {
        const std::size_t dot = o.key.find('.');
        std::int64_t id = -1;
        try {
            if (dot == std::string::npos) throw std::invalid_argument("key");
            // The id must fill the whole part before the first dot. In "4.radius" the dot is at 1
            // and one character is used, which fits; in "4x.radius" the dot is at 2 but still only
            // one is used, so the key is refused. Further dots belong to the field name.
            std::size_t used = 0;
            id = std::stoll(o.key.substr(0, dot), &used);
            if (used != dot) throw std::invalid_argument("key");
        } catch (const std::exception&) {
            Fault(o.path, "an override key is \"<id>.<field>\"");
            return;
        }
        const std::string field = o.key.substr(dot + 1);
        auto it = o.ids->find(id);
        if (it == o.ids->end()) {
            Fault(o.path, "the template has no object with id " + std::to_string(id));
            return;
        }
        // Lets Locate lead a finding about this field to the override instead of to the instance
        // as a whole.
        if (collecting()) tree_->overrides[{it->second, field}] = o.path;
        if (auto* node = dynamic_cast<Node*>(it->second)) {
            const json single = json{{field, *o.value}};
            if (field == "layer") {
                if (const auto layer = ReadLayerValue(*o.value, o.path)) node->set_layer(*layer);
                return;
            }
            // Filled with the node's present state, because all of these fields are written back
            // below: what the override does not name must come out unchanged.
            NodeFields fields;
            fields.name = node->name();
            fields.active = node->activeSelf();
            fields.tag = node->tag();
            fields.transform.position = node->transform().localPosition();
            fields.transform.rotation = node->transform().localRotation();
            fields.transform.scale = node->transform().localScale();
            json wrapped = single;
            std::string wrapping = "/" + EscapePointerSegment(field);
            // NodeFields keeps these four under "transform", so the value gets one more layer. For
            // "3.position" the data becomes {"transform": {"position": value}} and the pointer to
            // the field becomes "/transform/position".
            if (field == "position" || field == "rotation" || field == "scale" || field == "euler") {
                wrapped = json{{"transform", single}};
                wrapping = "/transform" + wrapping;
            }
            ReadOverride({&fields, &wrapped, o.path, {}, wrapping}, Options());
            node->set_name(fields.name);
            node->SetActive(fields.active);
            node->set_tag(fields.tag);
            ApplyTransform(*node, fields.transform);
            return;
        }
        auto* component = dynamic_cast<Component*>(it->second);
        if (component == nullptr) {
            Fault(o.path, "the override names no node or component");
            return;
        }
        // "enabled" is handled apart from the fields, just as BuildComponent does it.
        if (field == "enabled") {
            if (!o.value->is_boolean())
                Fault(o.path, "expected a boolean");
            else
                component->set_enabled(o.value->get<bool>());
            return;
        }
        // The one-field object must outlive this call, since pending_ keeps its address. Its entry
        // comes after those BuildComponent made in the first pass.
        overrideValues_.push_back(json{{field, *o.value}});
        pending_.push_back(
            {component, &overrideValues_.back(), o.path, {}, "/" + EscapePointerSegment(field)});
    }

    // An override's value is read as an object of that one field; what is found about it belongs
    // to the override's own path ("/nodes/1/overrides/4.radius", not ".../4.radius/radius").
    void ReadOverride(const PendingFields& p, ReadOptions options) {
        const std::string at = p.path.ToString();
        const std::string inner = at + p.wrapping;
        // Cuts the wrapping out of a path that lies below it and leaves other paths alone. With
        // the override "4.points", ".../4.points/points/2" becomes ".../4.points/2".
        auto own = [&](const std::string& path) {
            return path.rfind(inner, 0) == 0 ? at + path.substr(inner.size()) : path;
        };
        if (!collecting()) {
            try {
                ReadFields(*p.target, *p.data, file_, p.path, options, p.reserved);
            } catch (const DataError& e) {
                throw DataError(e.file(), own(e.path()), e.message());
            }
            return;
        }
        // Collected in a list of their own first, so that their paths can be rewritten before they
        // join the others. `options` is taken by value for this: the caller's options keep their
        // own list.
        std::vector<DataFault> found;
        options.faults = &found;
        ReadFields(*p.target, *p.data, file_, p.path, options, p.reserved);
        for (DataFault& f : found) {
            f.path = own(f.path);
            faults_->push_back(std::move(f));
        }
    }

    void ReadPendingFields(const BuiltTree& tree) {
        // Overrides go first because ApplyOverride appends to pending_, which would invalidate the
        // iterators of the loop below if it happened there.
        for (const PendingOverride& o : overrides_) ApplyOverride(o);
        const ReadOptions options = Options();
        for (const PendingFields& p : pending_) {
            if (p.wrapping.empty())
                ReadFields(*p.target, *p.data, file_, p.path, options, p.reserved);
            else
                ReadOverride(p, options);
        }
        // Called after the fields are read and before the first OnValidate, so the callback sees
        // the values as read, without changes made by those hooks.
        if (fieldsRead_) fieldsRead_(tree);
        // A hook may destroy a component of the file (its own or another): each is checked first.
        for (auto& [ref, path] : components_)
            if (Component* component = ref.get())
                RunDataHook([component] { component->OnValidate(); }, file_, path, faults_);
    }

    std::string file_;
    std::vector<std::string>* warnings_;
    std::vector<DataFault>* faults_;
    std::function<void(const BuiltTree&)> fieldsRead_;
    BuiltTree* tree_ = nullptr;
    std::map<std::int64_t, Object*> ids_;
    std::set<std::int64_t> leftOutIds_;
    std::set<std::string> leftOutInstances_;
    // A deque, because overrides_ and instances_ keep addresses inside its elements, and
    // emplace_back on a deque does not move the ones already there.
    std::deque<Instance> instanceStore_;
    std::map<std::string, Instance*> instances_;
    std::set<std::string> ambiguous_;
    std::vector<PendingFields> pending_;
    std::vector<PendingOverride> overrides_;
    // A list for the same reason: pending_ holds the addresses of its elements while more are
    // added.
    std::list<json> overrideValues_;
    std::vector<std::pair<Ref<Component>, JsonPath>> components_;
};

// "node 'Walker_SM/Walk'" below the instance root, or "the root node".
std::string NodeWithin(const Node& node, const Node* root) {
    if (&node == root) return "the root node";
    std::string path = node.name();
    for (const Node* p = node.parent(); p != nullptr && p != root; p = p->parent())
        path = p->name() + "/" + path;
    return "node '" + path + "'";
}

}  // namespace

// Looks for an override first, then for the place where the object was authored. An object not
// recorded gives an empty location, as after a build that did not collect faults.
Location BuiltTree::Locate(const Object& object, std::string_view field) const {
    const std::string fieldText(field);
    // Overrides are recorded by their whole field, so a longer pointer is split at its first
    // slash. "shape/radius" gives "shape" to look up and "/radius" to append to the override's
    // path.
    const std::string top = fieldText.substr(0, fieldText.find('/'));
    const std::string below = top.size() < fieldText.size() ? fieldText.substr(top.size()) : std::string();
    if (!top.empty())
        if (auto o = overrides.find({&object, top}); o != overrides.end())
            return {o->second.ToString() + below, ""};
    auto it = origins.find(&object);
    if (it == origins.end()) return {};
    const Origin& origin = it->second;
    if (origin.instance == nullptr)
        return {origin.path.ToString() + (fieldText.empty() ? "" : "/" + fieldText), ""};
    // An object from a template has no place of its own in this file. The path is that of the
    // instance, and the text names the object by its id in the template, or by type and node path
    // when it has none.
    std::string what;
    if (auto id = origin.instance->ids.find(&object); id != origin.instance->ids.end())
        what = "id " + std::to_string(id->second);
    else if (const auto* node = dynamic_cast<const Node*>(&object))
        what = NodeWithin(*node, origin.instance->root);
    else if (const auto* component = dynamic_cast<const Component*>(&object))
        what = TypeRegistry::NameOf(typeid(*component)) + " on " +
               NodeWithin(component->node(), origin.instance->root);
    if (!fieldText.empty()) what += ", field " + fieldText;
    return {origin.path.ToString(), " (in template '" + origin.instance->resource + "': " + what + ")"};
}

BuiltTree BuildTree(const json& data, const std::string& file, const BuildOptions& options) {
    TreeBuilder builder(file, options);
    return builder.Build(data);
}

// Without a list of faults the build throws a DataError at the first one.
BuiltTree BuildTree(const json& data, const std::string& file, std::vector<std::string>* warnings) {
    BuildOptions options;
    options.warnings = warnings;
    return BuildTree(data, file, options);
}

std::unique_ptr<Node> LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath) {
    const std::string display = file.string();
    const json data = ReadJsonFile(display, display);
    TreeBuilder builder(display, BuildOptions{});
    BuiltTree tree = builder.Build(data);
    if (tree.roots.size() != 1) throw DataError(display, "/nodes", "a template has exactly one root node");
    std::unique_ptr<Node> root = std::move(tree.roots.front());
    SceneAccess::MarkTemplateRoot(*root);
    // Kept under the root's instance id, where BuildInstance looks them up for each copy. These
    // are the ids of this file alone: of a template nested in it, just the root can have one, so
    // an override in an outer file cannot reach the objects deeper inside.
    auto& ids = TemplateIds()[root->GetInstanceID()];
    for (auto& [id, object] : builder.ids()) ids[id] = Ref<Object>(object);
    (void)resourcePath;
    return root;
}

// Returns a copy that is attached to nothing yet, with a mapping from each original node and
// component to its copy. References inside the tree are led to the copies, and those to objects
// outside it keep their target.
Clone CloneTree(const Node& original, CloneFields how) {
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
            // Looked up by the dynamic type, since the copy must be of the same class. An
            // unregistered class has no factory to create it with, so the whole clone fails with
            // an exception.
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
            // Remembered for the second step, as the fields are copied once the mapping is
            // complete.
            components.emplace_back(c.get(), component);
        }
        for (auto& child : from.children()) SceneAccess::AppendChild(*to, copy(*child));
        return to;
    };
    clone.root = copy(original);

    WriteOptions write;
    // A reference passes through the json as a registry slot and generation, because an object in
    // memory need not have a file id. resolveRef below turns the pair back into a pointer.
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
        // If a gun refers to its own barrel, the copy refers to the copied barrel; if it refers to
        // a player outside the tree, both refer to the same player.
        return it != clone.mapping.end() ? it->second : target;
    };
    std::vector<std::string> ignored;
    // Warnings here would be about json written a moment ago, not about a file somebody can
    // correct, so they are gathered and dropped.
    read.warnings = &ignored;
    const std::string file = "(clone of " + original.name() + ")";
    // The same rule as in resolveRef, for fields that are copied without json.
    const std::function<Object*(Object*)> mapRef = [&clone](Object* target) {
        auto it = clone.mapping.find(target);
        return it != clone.mapping.end() ? it->second : target;
    };
    for (auto& [from, to] : components) {
        // When the direct copy is not asked for or returns false, the fields go through json
        // instead.
        if (how == CloneFields::Direct && CopyFieldsDirect(*from, *to, mapRef)) continue;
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
    // The copy is complete before it is attached, so a node can be instantiated below itself
    // without the copy being copied in turn.
    detail::Clone clone = detail::CloneTree(original);
    // Taken before clone.root is moved away below and becomes null.
    Node* root = clone.root.get();
    if (parent != nullptr)
        SceneAccess::AppendChild(*parent, std::move(clone.root));
    else
        SceneAccess::AppendRoot(SceneManager::GetActiveScene(), std::move(clone.root));
    // Set after attaching, since these are not the local values and so depend on the parent, and
    // before Activate, so the creation hooks find the copy in its place.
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

// Copies the whole node the component sits on, children included, and returns the counterpart of
// the component. The result is null when a creation hook has already destroyed it.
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

// Reads and builds the whole tree before AdoptLoadedScene gets it, so an error in the file leaves
// the loaded scenes as they are.
void LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    const std::string resourcePath = ScenePath(name);
    const std::string relative = resourcePath + ".scene.json";
    std::string refused;
    const std::filesystem::path file = Resources::FileInsideRoot(relative, &refused);
    // An empty path stands for a missing file as well as for a refused one; the text in `refused`
    // tells them apart for the message.
    if (file.empty()) {
        const std::string where = " (" + (Resources::root() / relative).string() + ")";
        const std::string shown = "'" + EscapeControlBytes(name) + "'";
        throw IOException(refused.empty() ? "scene " + shown + " not found" + where
                                          : "refused scene " + shown + where + ": " + refused);
    }
    const nlohmann::json data = ReadJsonFile(file.string(), file.string());
    detail::BuiltTree tree = detail::BuildTree(data, file.string(), nullptr);
    // The last segment alone is the name: "Levels/Cave" gives a scene named "Cave" with the path
    // "Levels/Cave".
    const std::string sceneName = std::filesystem::path(resourcePath).filename().string();
    SceneManager::AdoptLoadedScene(sceneName, resourcePath, std::move(tree.roots), mode);
}

}  // namespace

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    ScenePath(name);  // refuses a bad name at once, also when deferred
    // An owned copy, as the characters behind the string_view may be gone when a queued load runs
    // at the end of the frame.
    const std::string n(name);
    if (PlayerLoop::inFrame())
        QueueLoad([n, mode] { LoadSceneNow(n, mode); });
    else
        LoadSceneNow(n, mode);
}

}  // namespace engine
