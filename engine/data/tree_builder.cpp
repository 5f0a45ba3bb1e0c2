/*
 * Builds the objects of a scene or a template from a parsed document in two passes. The first
 * walks the nodes, creates objects, clones templates, adds components and queues their fields in
 * pending_. The second reads the queued fields once the objects exist, so that a field can name an
 * object that comes later in the file. BuildScene sets scene_ and BuildTemplate sets template_,
 * which decide where new objects go and where absolute paths start. Most problems are reported and
 * the build goes on; passing the object limit stops the making of further objects.
 */
#include "engine/data/tree_builder.hpp"

#include <algorithm>

namespace engine {
namespace {

// A new property has to be added to all three lists and to ReadObjectProperties; a list without it
// makes that kind of node report it as unknown.
const std::vector<std::string> kPlainObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
const std::vector<std::string> kInstanceKeys = {"template",   "name",     "tag",      "layer",
                                                "active",     "position", "rotation", "scale",
                                                "components", "children", "set"};
const std::vector<std::string> kPropertyKeys = {"name",     "tag",      "layer", "active",
                                                "position", "rotation", "scale"};

// The root counts too: a root with two childless children gives 3.
std::size_t CountTree(const Object& root) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        count += CountTree(*root.Child(i));
    return count;
}

// In "set" the first letter tells a property from a component type: "position" is a property,
// "Mover" a type. An empty key, or one starting with a digit, is taken as a type.
bool IsLowerCaseKey(const std::string& key) {
    return !key.empty() && std::islower(static_cast<unsigned char>(key[0]));
}

}  // namespace

// Nothing clears pending_ or the object count, so a second build with the same builder would read
// the first one's fields again and go on counting from its total.
TreeBuilder::TreeBuilder(ContentLibrary& content, const JsonDocument& document, Problems& problems)
    : content_(content), document_(document), problems_(problems) {}

ReadContext TreeBuilder::Context(const std::string& pointer, Object* holder) const {
    ReadContext context;
    context.problems = &problems_;
    context.registry = &content_.Registry();
    context.content = &content_;
    context.file = document_.File();
    context.pointer = pointer;
    context.holder = holder;
    context.scene = scene_;
    // Asked for anew with each context, because Place may have replaced the template's root since
    // the last one.
    context.template_root = template_ ? &template_->Root() : nullptr;
    return context;
}

// BuildScene and BuildTemplate stop when this returns false. BuildObject and BuildInstance ignore
// the result, so an object with an unknown key is still built.
bool TreeBuilder::CheckKeys(const Json& node, const std::string& pointer,
                            const std::vector<std::string>& allowed) {
    bool ok = true;
    for (const auto& [key, value] : node.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        problems_.Error(document_.File(), PointerAppend(pointer, key),
                        "unknown key \"" + key + "\"" + DidYouMean(key, allowed));
        ok = false;
    }
    return ok;
}

// Called before anything is created, so a template too large for the file is refused before it is
// cloned. The total may equal the limit: with a limit of 100 and 98 counted, a template of 2
// objects fits and one of 3 does not.
bool TreeBuilder::CountObjects(std::size_t count, const std::string& pointer) {
    // Once the limit has been passed, later calls fail without repeating the message.
    if (over_limit_) return false;
    object_count_ += count;
    if (object_count_ <= content_.Limits().max_objects_per_file) return true;
    problems_.Error(document_.File(), pointer,
                    "the file makes more than " +
                        std::to_string(content_.Limits().max_objects_per_file) +
                        " objects (templates included); split it or simplify it");
    over_limit_ = true;
    return false;
}

void TreeBuilder::BuildScene(Scene& scene) {
    // Set before any object is built, since NewObject, Place and Context all depend on it.
    scene_ = &scene;
    const Json& root = document_.Root();
    if (!CheckKeys(root, "", {"format", "objects"})) return;
    if (!root.contains("objects")) return;  // an empty scene is allowed
    const Json& objects = root["objects"];
    if (!objects.is_array()) {
        problems_.Error(document_.File(), "/objects",
                        "expected a list of objects, found " + Describe(objects));
        return;
    }
    for (std::size_t i = 0; i < objects.size() && !over_limit_; ++i)
        BuildObject(objects[i], PointerAppend("/objects", i), nullptr);
    // Read only now: a field of the first object that names "/Door", the last object in the list,
    // would find nothing if it were read during the loop above. Objects made before the limit was
    // passed get their fields as well.
    for (const PendingFields& pending : pending_)
        ReadFields(pending);
}

void TreeBuilder::BuildTemplate(ObjectTemplate& target) {
    template_ = &target;
    const Json& root = document_.Root();
    if (!CheckKeys(root, "", {"format", "root"})) return;
    if (!root.contains("root") || !root["root"].is_object()) {
        // A missing "root" is reported at the top of the document, one that is not an object at
        // "/root".
        problems_.Error(document_.File(), root.contains("root") ? "/root" : "",
                        "a template file holds one object under \"root\"");
        return;
    }
    BuildObject(root["root"], "/root", nullptr);
    for (const PendingFields& pending : pending_)
        ReadFields(pending);
}

Object* TreeBuilder::NewObject(std::string name, Object* parent) {
    if (scene_) return scene_->CreateObject(std::move(name), parent);
    if (parent) return template_->CreateObject(std::move(name), parent);
    // A template already has a root, so its object without a parent is that root under a new name,
    // not a new object.
    template_->Root().SetName(std::move(name));
    return &template_->Root();
}

Object* TreeBuilder::Place(std::unique_ptr<Object> tree, Object* parent) {
    World& world = content_.GetWorld();
    if (scene_) return world.Adopt(std::move(tree), parent, scene_);
    if (parent) return world.Adopt(std::move(tree), parent, nullptr);
    // An instance without a parent becomes the template's root. The pointer is taken from the
    // template after the replacement.
    template_->ReplaceRoot(std::move(tree));
    return &template_->Root();
}

Object* TreeBuilder::BuildObject(const Json& node, const std::string& pointer, Object* parent) {
    if (!node.is_object()) {
        problems_.Error(document_.File(), pointer, "expected an object, found " + Describe(node));
        return nullptr;
    }
    // An instance counts its whole tree itself, so it has to branch off before the single object
    // is counted below.
    if (node.contains("template")) return BuildInstance(node, pointer, parent);
    CheckKeys(node, pointer, kPlainObjectKeys);
    if (!CountObjects(1, pointer)) return nullptr;
    // An object with a missing or unusable name is reported but still made under this one, so
    // problems deeper in its node show up in the same run.
    std::string name = "Object";
    if (!node.contains("name")) {
        problems_.Error(document_.File(), pointer, "an object needs a \"name\"");
    } else if (!node["name"].is_string()) {
        problems_.Error(document_.File(), PointerAppend(pointer, "name"),
                        "expected a string, found " + Describe(node["name"]));
    } else {
        name = node["name"].get<std::string>();
    }
    Object* object = NewObject(name, parent);
    pointers_[object] = pointer;
    // The false keeps "name" from being read a second time; it was dealt with above.
    ReadObjectProperties(*object, node, pointer, false);
    if (node.contains("components"))
        AddComponents(*object, node["components"], PointerAppend(pointer, "components"));
    // Components come before children, so a parent's fields are queued, and later read, ahead of
    // those of its children.
    if (node.contains("children"))
        AddChildren(*object, node["children"], PointerAppend(pointer, "children"));
    return object;
}

Object* TreeBuilder::BuildInstance(const Json& node, const std::string& pointer, Object* parent) {
    CheckKeys(node, pointer, kInstanceKeys);
    std::string at = PointerAppend(pointer, "template");
    // The instance does not exist yet, so the holder is the parent, which is null at the top
    // level.
    ReadContext context = Context(at, parent);
    TemplateRef source;
    if (!FieldCodec<TemplateRef>::Read(node["template"], source, context) || !source) {
        // Only a null gets its message here; any other failure is left to the codec.
        if (node["template"].is_null())
            problems_.Error(document_.File(), at, "expected a template file, found null");
        return nullptr;
    }
    if (!CountObjects(CountTree(source->Root()), pointer)) return nullptr;
    Object* object = Place(content_.GetWorld().CloneDetached(source->Root()), parent);
    // The cloned parts have no nodes of their own in this file, so each maps to the node of the
    // instance. Children added below get their own pointers as they are built.
    object->VisitTree([&](Object& part) {
        pointers_[&part] = pointer;
        return true;
    });
    ReadObjectProperties(*object, node, pointer, true);
    if (node.contains("components"))
        AddComponents(*object, node["components"], PointerAppend(pointer, "components"));
    if (node.contains("children"))
        AddChildren(*object, node["children"], PointerAppend(pointer, "children"));
    // Applied last, so a path can also reach the children, and a type the components, that this
    // node has just added. The fields are queued last too, so where "components" and "set" both
    // give a field, the one from "set" is read later and overwrites the other.
    if (node.contains("set")) ApplySets(*object, node["set"], PointerAppend(pointer, "set"));
    return object;
}

// Serves plain objects, instances and the entries of "set". Each key is optional, and one that is
// absent or fails to read leaves the current value, which for an instance is the one from its
// template.
void TreeBuilder::ReadObjectProperties(Object& object, const Json& node, const std::string& pointer,
                                       bool instance) {
    ReadContext base = Context(pointer, &object);
    if (instance && node.contains("name")) {
        std::string name;
        if (FieldCodec<std::string>::Read(node["name"], name, base.At("name")))
            object.SetName(name);
    }
    if (node.contains("tag")) {
        std::string tag;
        if (FieldCodec<std::string>::Read(node["tag"], tag, base.At("tag"))) {
            const ProjectInfo* project = content_.Project();
            // Without a project there is no tag list to check against, so the tag is set as
            // written.
            if (project && !project->HasTag(tag)) {
                std::vector<std::string> known = project->tags;
                known.push_back(kUntagged);
                base.At("tag").Error("\"" + tag + "\" is not a tag of the project" +
                                     DidYouMean(tag, known) + "; add it to project.json's tags");
            } else {
                object.SetTag(tag);
            }
        }
    }
    if (node.contains("layer")) {
        const Json& layer = node["layer"];
        const ProjectInfo* project = content_.Project();
        // The range is checked on the 64-bit value, before the cast: 4294967296 would turn into 0
        // as an int and pass for a layer. A layer name is accepted only when there is a project to
        // look it up in.
        if (layer.is_number_integer() && layer.get<int64_t>() >= 0 && layer.get<int64_t>() < 32) {
            object.SetLayer(static_cast<int>(layer.get<int64_t>()));
        } else if (layer.is_string() && project &&
                   project->LayerIndex(layer.get<std::string>()) >= 0) {
            object.SetLayer(project->LayerIndex(layer.get<std::string>()));
        } else {
            base.At("layer").Error(
                "expected a layer name of the project or a number 0..31, found " + Describe(layer));
        }
    }
    if (node.contains("active")) {
        bool active = true;
        if (FieldCodec<bool>::Read(node["active"], active, base.At("active")))
            object.SetActive(active);
    }
    // Position, rotation and scale are relative to the parent. For an instance they replace the
    // values its root brought from the template.
    Transform& transform = object.transform;
    if (node.contains("position")) {
        Vec3 position;
        if (FieldCodec<Vec3>::Read(node["position"], position, base.At("position")))
            transform.SetLocalPosition(position);
    }
    if (node.contains("rotation")) {
        Quat rotation;
        if (FieldCodec<Quat>::Read(node["rotation"], rotation, base.At("rotation")))
            transform.SetLocalRotation(rotation);
    }
    if (node.contains("scale")) {
        const Json& scale = node["scale"];
        // A single number scales uniformly, so 2 gives Vec3(2.0f); anything else has to read as a
        // Vec3.
        if (scale.is_number()) {
            float uniform = 1.0f;
            if (FieldCodec<float>::Read(scale, uniform, base.At("scale")))
                transform.SetLocalScale(Vec3(uniform));
        } else {
            Vec3 value;
            if (FieldCodec<Vec3>::Read(scale, value, base.At("scale")))
                transform.SetLocalScale(value);
        }
    }
}

// Components are added in list order with their fields still unread. An entry that cannot be used
// is reported and skipped, and the rest are still added.
void TreeBuilder::AddComponents(Object& object, const Json& list, const std::string& pointer) {
    if (!list.is_array()) {
        problems_.Error(document_.File(), pointer,
                        "expected a list of components, found " + Describe(list));
        return;
    }
    const TypeRegistry& registry = content_.Registry();
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = PointerAppend(pointer, i);
        const Json& entry = list[i];
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            problems_.Error(document_.File(), at,
                            "expected a component {\"type\": \"<TypeName>\", ...fields}, found " +
                                Describe(entry));
            continue;
        }
        std::string type_name = entry["type"].get<std::string>();
        const TypeInfo* type = registry.Find(type_name);
        // A type that is not a component, or that has no create function, is reported like an
        // unknown name. The kind is tested first because `component` is dereferenced right after
        // it.
        if (!type || type->kind != TypeKind::Component || !type->component->create) {
            problems_.Error(document_.File(), PointerAppend(at, "type"),
                            "unknown component type \"" + type_name + "\"" +
                                DidYouMean(type_name, registry.ComponentNames()));
            continue;
        }
        Component* component = object.AddComponent(type->component->create(), *type->component);
        // Read at once rather than queued, so the component has its enabled state before the
        // second pass reads any field. ReadFields skips the key.
        if (entry.contains("enabled")) {
            bool enabled = true;
            if (FieldCodec<bool>::Read(entry["enabled"], enabled,
                                       Context(PointerAppend(at, "enabled"), &object)))
                component->SetEnabled(enabled);
        }
        // The queue keeps a pointer to the entry, not a copy, so the document's JSON must stay in
        // place until ReadFields has run. The true marks a node that also holds "type" and
        // "enabled".
        pending_.push_back({component, type, &entry, at, true});
    }
}

void TreeBuilder::AddChildren(Object& object, const Json& list, const std::string& pointer) {
    if (!list.is_array()) {
        problems_.Error(document_.File(), pointer,
                        "expected a list of objects, found " + Describe(list));
        return;
    }
    // Goes depth first: a child's own components and children are built before the next child.
    // When the limit is passed somewhere below, the loops at all levels end.
    for (std::size_t i = 0; i < list.size() && !over_limit_; ++i)
        BuildObject(list[i], PointerAppend(pointer, i), &object);
}

// "set": {"<path inside the instance>": {"<property>": value, "<ComponentType>": {fields}}}
void TreeBuilder::ApplySets(Object& instance, const Json& sets, const std::string& pointer) {
    if (!sets.is_object()) {
        problems_.Error(
            document_.File(), pointer,
            "expected {\"<path inside the template>\": {...}}, found " + Describe(sets));
        return;
    }
    const TypeRegistry& registry = content_.Registry();
    for (const auto& [path, changes] : sets.items()) {
        std::string at = PointerAppend(pointer, path);
        // Only the copy's own objects: ".." would reach out of the instance.
        bool climbs =
            path == ".." || path.starts_with("../") || path.find("/..") != std::string::npos;
        // An empty path or "." names the instance itself. Any step up after a slash is refused,
        // even in "Body/../Arm", which would end inside the instance again.
        Object* target = climbs                        ? nullptr
                         : path.empty() || path == "." ? &instance
                                                       : instance.FindChild(path);
        if (!target) {
            problems_.Error(document_.File(), at,
                            "the template has no object \"" + path +
                                "\" (paths are relative to "
                                "the template's root, e.g. \"Body/Head\")");
            continue;
        }
        if (!changes.is_object()) {
            problems_.Error(document_.File(), at, "expected {...}, found " + Describe(changes));
            continue;
        }
        // Properties are only noted in the loop and read once after it, because
        // ReadObjectProperties takes the whole node and looks up its own keys there.
        bool has_properties = false;
        for (const auto& [key, value] : changes.items()) {
            if (IsLowerCaseKey(key)) {
                if (std::find(kPropertyKeys.begin(), kPropertyKeys.end(), key) ==
                    kPropertyKeys.end()) {
                    problems_.Error(document_.File(), PointerAppend(at, key),
                                    "unknown key \"" + key + "\"" + DidYouMean(key, kPropertyKeys));
                } else {
                    has_properties = true;
                }
                continue;
            }
            std::string component_at = PointerAppend(at, key);
            Component* component = nullptr;
            const TypeInfo* type = registry.Find(key);
            // The search runs ahead of the checks below, so `type` may still be null here.
            // Component types are compared by the address of their descriptor.
            for (const auto& candidate : target->Components()) {
                if (type && &candidate->Type() == type->component) {
                    component = candidate.get();  // the first of that type
                    break;
                }
            }
            if (!type || type->kind != TypeKind::Component) {
                problems_.Error(document_.File(), component_at,
                                "unknown component type \"" + key + "\"" +
                                    DidYouMean(key, registry.ComponentNames()));
            } else if (!component) {
                problems_.Error(document_.File(), component_at,
                                "\"" + path + "\" carries no " + key + " to set fields on");
            } else if (!value.is_object()) {
                problems_.Error(document_.File(), component_at,
                                "expected {\"<Field>\": value, ...}, found " + Describe(value));
            } else {
                // This node holds nothing but fields, so with false even "type" or "enabled" is
                // looked up as a field of the component.
                pending_.push_back({component, type, &value, component_at, false});
            }
        }
        // Passing true lets "name" rename the part. The new name holds at once, so entries handled
        // later must use it in their paths; Json keeps its keys sorted, so "Arm" is handled before
        // "Arm/Hand".
        if (has_properties) ReadObjectProperties(*target, changes, at, true);
    }
}

void TreeBuilder::ReadFields(const PendingFields& pending) {
    // Relative paths in the fields start at the object that carries the component, also when the
    // fields come from a "set" on an instance further up.
    Object& holder = pending.component->GetObject();
    void* instance = pending.type->instance(*pending.component);
    // Json keeps its keys sorted, so fields are read in that order and not as the file lists them.
    for (const auto& [key, value] : pending.node->items()) {
        if (pending.component_entry && (key == "type" || key == "enabled")) continue;
        std::string at = PointerAppend(pending.pointer, key);
        const FieldInfo* field = pending.type->FindField(key);
        if (!field) {
            problems_.Error(document_.File(), at,
                            pending.type->name + " has no field \"" + key + "\"" +
                                DidYouMean(key, pending.type->FieldNames()));
            continue;
        }
        // No result is checked here, so the fields that follow one that failed to read are still
        // read.
        field->read(instance, value, Context(at, &holder));
    }
}

}  // namespace engine
