/*
 * Turns files under the content folder into engine data: the project record, object templates,
 * assets and scenes. A path from a caller is normalised, looked up in the cache and the load stack
 * for templates and assets, checked for links, and then parsed and handed to TreeBuilder or to the
 * asset type's own reader. Templates and assets collect problems in a list of their own that
 * decides success and is then appended to the caller's; project and scene loads compare the
 * caller's error count before and after. A load can start others through the same library, so the
 * stacks of paths in progress catch cycles and bound the depth.
 */
#include "engine/data/content.hpp"

#include <algorithm>

#include "engine/data/tree_builder.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

// Gate before any other key is read: past it, the root is known to be an object. Only a number
// equal to 1 passes, so the string "1" is refused.
bool CheckFormat(const JsonDocument& document, Problems& problems) {
    const Json& root = document.Root();
    if (!root.is_object()) {
        problems.Error(document.File(), "", "a content file holds one JSON object");
        return false;
    }
    // Has to precede the [] below: the root is const, and [] on a const JSON object needs the key
    // to exist.
    if (!root.contains("format")) {
        problems.Error(document.File(), "", "missing \"format\": 1");
        return false;
    }
    if (root["format"] != 1) {
        problems.Error(document.File(), "/format",
                       "this build reads format 1, found " + Describe(root["format"]));
        return false;
    }
    return true;
}

}  // namespace

namespace {

// A function-local static is built on first use, so a check may be registered from another file's
// static initialiser, whatever order those run in.
std::vector<std::pair<std::string, SceneCheck>>& Checks() {
    static std::vector<std::pair<std::string, SceneCheck>> checks;
    return checks;
}

}  // namespace

// An object missing from the pointer map still gets its warning, with an empty pointer; the
// object's path in the message then has to identify it.
void SceneCheckContext::Warn(const Object& object, std::string message) const {
    auto found = pointers.find(&object);
    problems.Warning(file, found == pointers.end() ? "" : found->second,
                     "\"" + object.Path() + "\": " + message);
}

void SceneCheckContext::Warn(std::string message) const {
    problems.Warning(file, "", std::move(message));
}

// Removing first keeps names unique. Adding a name again replaces its check and moves it to the
// end of the running order.
void SceneChecks::Add(std::string name, SceneCheck check) {
    Remove(name);
    Checks().emplace_back(std::move(name), std::move(check));
}

void SceneChecks::Remove(const std::string& name) {
    std::erase_if(Checks(), [&](const auto& entry) { return entry.first == name; });
}

// Runs in order of registration. A check must not call Add or Remove, which would change the list
// under this loop.
void SceneChecks::RunAll(const SceneCheckContext& context) {
    for (const auto& [name, check] : Checks())
        check(context);
}

// Unnamed slots are skipped, so looking up "" gives -1 and not the first free slot. If two layers
// share a name, the lower number wins.
int ProjectInfo::LayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
    return -1;
}

bool ProjectInfo::HasTag(std::string_view tag) const {
    return tag == kUntagged || std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Strings come back without quotes, other values as JSON text: 8080 gives "8080", true gives
// "true". A key set to null gives "null", not the fallback, which serves absent keys only.
std::string ProjectInfo::Setting(std::string_view key, std::string_view fallback) const {
    auto found = settings.find(std::string(key));
    if (found == settings.end()) return std::string(fallback);
    return found->is_string() ? found->get<std::string>() : found->dump();
}

ContentLibrary::ContentLibrary(World& world, std::filesystem::path root,
                               const TypeRegistry& registry, ContentLimits limits)
    : world_(world), root_(std::move(root)), registry_(registry), limits_(limits) {}

// Pairs with NoteAssetSource in ReadAssetFile. Entries for failed loads hold nullptr and were
// never noted. The body runs before assets_ is destroyed, so the addresses still belong to these
// assets.
ContentLibrary::~ContentLibrary() {
    for (const auto& [path, cached] : assets_)
        if (cached.asset) ForgetAssetSource(cached.asset.get());
}

// Purely textual, so it can also name a file that does not exist or a path that Normalise has
// refused.
std::string ContentLibrary::DisplayName(const std::string& relative) const {
    return Printable((root_ / relative).lexically_normal().string());
}

// Works on the text alone and leaves links to LinkProblem. "scenes/./a.json" and
// "scenes/x/../a.json" both become "scenes/a.json", so these spellings share one cache entry.
std::optional<std::string> ContentLibrary::Normalise(const std::string& relative,
                                                     std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    // The file system would stop reading the name at a NUL: "a.json\0.bak" opens "a.json".
    if (relative.find('\0') != std::string::npos)
        return refuse("holds a NUL byte, which no file name can; remove it");
    if (relative.empty()) return refuse("is empty");
    std::filesystem::path path(relative);
    // A root name alone is refused too: on Windows "C:a.json" is not absolute, yet joining it to
    // the content folder could replace that folder.
    if (path.is_absolute() || path.has_root_name())
        return refuse("is absolute; write it relative to the content folder");
    // Normalising leaves ".." in a relative path only at its start, so testing the first component
    // is enough: "a/../../b" becomes "../b" and is refused. "a/.." becomes ".", the content folder
    // itself, which is no file.
    std::filesystem::path normal = path.lexically_normal();
    if (normal.empty() || *normal.begin() == ".." || normal == ".")
        return refuse("leaves the content folder; paths stay inside it");
    return normal.generic_string();
}

// Expects a path from Normalise. Both ends are resolved before they are compared, since the
// content folder may itself be reached through a link.
std::string ContentLibrary::LinkProblem(const std::string& normalised) const {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path root = fs::canonical(root_, error);
    // A missing folder or file is reported by the read that follows.
    if (error) return "";
    // The weak form resolves the part of the path that exists and keeps the rest as text, so a
    // missing file is not an error here.
    fs::path target = fs::weakly_canonical(root_ / normalised, error);
    if (error) return "";
    // With the root at /c, the target /c/scenes/a.json gives "scenes/a.json" and passes, while
    // /d/a.json gives "../d/a.json" and is refused. An empty result means that no relative path
    // joins the two, as between drives, and is refused as well.
    fs::path inside = target.lexically_relative(root);
    if (!inside.empty() && *inside.begin() != "..") return "";
    return "a symbolic link on this path leads outside the content folder (to " +
           Printable(target.string()) + "); content files stay inside it";
}

// On nullopt the error is already in `problems`, so callers just stop.
std::optional<std::filesystem::path> ContentLibrary::OpenablePath(const std::string& normalised,
                                                                  const std::string& file,
                                                                  Problems& problems) const {
    std::string problem = LinkProblem(normalised);
    if (problem.empty()) return root_ / normalised;
    problems.Error(file, "", std::move(problem));
    return std::nullopt;
}

// Fills a local ProjectInfo and stores it only when the whole file is free of errors, so a failed
// reload leaves the previous project in place. Bad entries do not end the pass, so one run reports
// them together.
bool ContentLibrary::LoadProject(Problems& problems) {
    std::string file = DisplayName("project.json");
    auto path = OpenablePath("project.json", file, problems);
    if (!path) return false;
    auto document = JsonDocument::Load(*path, file, problems, limits_.json);
    if (!document) return false;
    if (!CheckFormat(*document, problems)) {
        document->LocateProblems(problems);
        return false;
    }
    const Json& root = document->Root();
    ProjectInfo project;
    // The caller's list may already hold errors from elsewhere; only those added from here on
    // count against this file.
    std::size_t before = problems.ErrorCount();
    // Points into `document`, which stays alive until the function returns.
    const Json* trigger_layers = nullptr;
    auto error = [&](const std::string& pointer, const std::string& message) {
        problems.Error(file, pointer, message);
    };
    for (const auto& [key, value] : root.items()) {
        if (key == "format") continue;
        if (key == "version" && value.is_string()) {
            project.version = value.get<std::string>();
        } else if (key == "scenes" && value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Stays empty when the entry is not a string, and the message then leaves out the
                // phrase about the path.
                std::string why;
                auto path = value[i].is_string() ? Normalise(value[i].get<std::string>(), &why)
                                                 : std::nullopt;
                if (!path) {
                    error(PointerAppend("/scenes", i),
                          "expected a scene file inside the content folder, found " +
                              Describe(value[i]) + (why.empty() ? "" : ": the path " + why));
                } else {
                    // Stored in normalised form, which lets BuildIndexOf compare plain strings.
                    project.scenes.push_back(*path);
                }
            }
        } else if (key == "layers" && value.is_object()) {
            for (const auto& [index, name] : value.items()) {
                // Remains -1 when stoi throws, so text that is no number fails the range test
                // below.
                int number = -1;
                try {
                    number = std::stoi(index);
                } catch (const std::exception&) {
                }
                // Converting back refuses what stoi lets through: "3x", " 3" and "03" all parse as
                // 3, but none of them equals "3".
                if (number < 0 || number > 31 || std::to_string(number) != index ||
                    !name.is_string()) {
                    error(PointerAppend("/layers", index), "layers map a number 0..31 to a name");
                } else {
                    project.layers[static_cast<std::size_t>(number)] = name.get<std::string>();
                }
            }
        } else if (key == "trigger_layers" && value.is_array()) {
            trigger_layers = &value;
        } else if (key == "tags" && value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_string()) {
                    error(PointerAppend("/tags", i),
                          "expected a tag name, found " + Describe(value[i]));
                } else {
                    project.tags.push_back(value[i].get<std::string>());
                }
            }
        } else if (key == "settings" && value.is_object()) {
            project.settings = value;
        } else {
            // Reached by unknown keys and also by known keys whose value has the wrong type, such
            // as "layers" given as a list; hence the types in the message.
            error(PointerAppend("", key), "unexpected \"" + key +
                                              "\": project.json holds \"version\" (a string), "
                                              "\"scenes\" (a list), \"layers\" (an object), "
                                              "\"trigger_layers\" (a list), \"tags\" (a list) "
                                              "and \"settings\" (an object)");
        }
    }
    // Read once every layer is named, whatever the order of the keys.
    if (trigger_layers) {
        for (std::size_t i = 0; i < trigger_layers->size(); ++i) {
            const Json& name = (*trigger_layers)[i];
            int layer = name.is_string() ? project.LayerIndex(name.get<std::string>()) : -1;
            if (layer < 0) {
                error(PointerAppend("/trigger_layers", i),
                      "expected the name of a layer listed in \"layers\", found " + Describe(name));
            } else {
                // A layer numbered 2 sets bit 2, adding 4 to the mask. Naming a layer twice
                // changes nothing.
                project.trigger_layers |= 1u << layer;
            }
        }
    }
    // Reported only when nothing else is wrong: a list whose entries were all refused is empty
    // too, and those errors already say why.
    if (project.scenes.empty() && problems.ErrorCount() == before)
        error("/scenes", "the build list is empty: list at least the boot scene");
    // Comes after the last error is added, so it covers the empty build list as well.
    document->LocateProblems(problems);
    if (problems.ErrorCount() > before) return false;
    project_ = std::move(project);
    return true;
}

// Returns the shared template or nullptr. The cache is consulted first and remembers failures, so
// a broken template reports its problems on the first load and later requests get nullptr quietly.
TemplateRef ContentLibrary::LoadTemplate(const std::string& relative, Problems& problems) {
    std::string why;
    auto path = Normalise(relative, &why);
    if (!path) {
        problems.Error(DisplayName(relative), "", "the template path " + why);
        return nullptr;
    }
    if (auto cached = templates_.find(*path); cached != templates_.end()) return cached->second;
    // A template gets its cache entry only after it is built, so a cycle shows up here. If a.json
    // uses b.json and b.json uses a.json, the second request for a.json finds it on the stack and
    // names b.json, the last one pushed.
    if (std::find(template_stack_.begin(), template_stack_.end(), *path) != template_stack_.end()) {
        problems.Error(DisplayName(*path), "",
                       "the template uses itself (through " + template_stack_.back() + ")");
        return nullptr;
    }
    // With the default limit of 16, sixteen templates may be in progress and the seventeenth is
    // refused. The refusal is not cached, as the same template may load from a shallower place.
    if (static_cast<int>(template_stack_.size()) >= limits_.max_template_nesting) {
        problems.Error(
            DisplayName(*path), "",
            "templates nest deeper than " + std::to_string(limits_.max_template_nesting));
        return nullptr;
    }
    std::string file = DisplayName(*path);
    // A separate list, so errors the caller had already gathered cannot make this template fail.
    Problems found;
    auto openable = OpenablePath(*path, file, found);
    auto document =
        openable ? JsonDocument::Load(*openable, file, found, limits_.json) : std::nullopt;
    TemplateRef result;
    if (document && !CheckFormat(*document, found)) document->LocateProblems(found);
    if (document && found.Empty()) {
        std::filesystem::path stem = std::filesystem::path(*path).stem();
        auto made = world_.CreateTemplate(stem.string());
        made->SetSource(*path);
        // On the stack just while its tree is built, which is when nested LoadTemplate calls for
        // the templates it uses can arrive.
        template_stack_.push_back(*path);
        TreeBuilder(*this, *document, found).BuildTemplate(*made);
        template_stack_.pop_back();
        document->LocateProblems(found);
        // On errors `result` stays nullptr, so a partly built template is never handed out.
        if (!found.HasErrors()) result = made;
    }
    problems.Append(found);
    // Stores nullptr for a failure as well. The entry is looked up anew because nested loads may
    // have added to the map since the search above.
    templates_[*path] = result;
    return result;
}

namespace {

// Reads a JSON asset record: "format" and "type" checked, then either the type's
// own reader or field by field.
std::shared_ptr<void> ReadJsonAsset(const TypeInfo& info, const JsonDocument& document,
                                    ReadContext context, Problems& found) {
    const Json& root = document.Root();
    const std::string& file = document.File();
    if (!root.contains("type") || root["type"] != info.name) {
        found.Error(file, root.contains("type") ? "/type" : "",
                    "expected an asset of type \"" + info.name + "\", found " +
                        (root.contains("type") ? Describe(root["type"]) : "no \"type\""));
        return nullptr;
    }
    std::shared_ptr<void> made = info.make();
    if (info.read_json) {
        // Tells whether the reader explained its own failure. An exception adds an error, so the
        // general message below appears only when the reader returned false and reported nothing.
        std::size_t before = found.ErrorCount();
        bool read = false;
        try {
            read = info.read_json(made.get(), root, context);
        } catch (const std::exception& error) {
            // A reader that trips over a value it did not expect must not take the game down.
            found.Error(file, "", info.name + " could not be read: " + error.what());
        }
        if (!read && found.ErrorCount() == before)
            found.Error(file, "", info.name + " could not be read");
        return read ? made : nullptr;
    }
    // Fields the file leaves out keep the values that `make` gave them. An unknown key or a bad
    // field does not stop the loop, so the object returned may be incomplete; callers must look
    // for errors in `found` before using it.
    for (const auto& [key, value] : root.items()) {
        if (key == "format" || key == "type") continue;
        const FieldInfo* field = info.FindField(key);
        if (!field) {
            found.Error(
                file, PointerAppend("", key),
                info.name + " has no field \"" + key + "\"" + DidYouMean(key, info.FieldNames()));
            continue;
        }
        field->read(made.get(), value, context.At(key));
    }
    return made;
}

}  // namespace

// An unregistered type is not refused here: `info` may be nullptr, and ReadAssetFile reports it.
std::shared_ptr<const void> ContentLibrary::LoadAsset(std::type_index type,
                                                      const std::string& relative,
                                                      Problems& problems) {
    const TypeInfo* info = registry_.Find(type);
    std::string why;
    auto path = Normalise(relative, &why);
    if (!path) {
        problems.Error(DisplayName(relative), "", "the asset path " + why);
        return nullptr;
    }
    std::string file = DisplayName(*path);
    // The cache is keyed by path alone, so the type has to be compared. A load that failed under
    // the same type returns its stored nullptr without a second report.
    if (auto cached = assets_.find(*path); cached != assets_.end()) {
        // One file is one asset of one type: asked for as another, it is not that.
        if (cached->second.type == type) return cached->second.asset;
        const TypeInfo* loaded_as = registry_.Find(cached->second.type);
        problems.Error(file, "",
                       "this file was loaded as " +
                           (loaded_as ? loaded_as->name : std::string("another type")) +
                           ", not as " + (info ? info->name : std::string("this type")));
        return nullptr;
    }
    if (std::find(asset_stack_.begin(), asset_stack_.end(), *path) != asset_stack_.end()) {
        problems.Error(file, "", "the asset uses itself (through " + asset_stack_.back() + ")");
        return nullptr;
    }
    // Uses the same limit as templates but counts on its own stack, so the depth of templates does
    // not add to that of assets.
    if (static_cast<int>(asset_stack_.size()) >= limits_.max_template_nesting) {
        problems.Error(
            file, "",
            "assets refer to assets deeper than " + std::to_string(limits_.max_template_nesting));
        return nullptr;
    }
    // Stays on the stack through the whole read, so a reference back to this file from anything it
    // loads is caught above.
    asset_stack_.push_back(*path);
    std::shared_ptr<const void> result = ReadAssetFile(info, *path, file, problems);
    asset_stack_.pop_back();
    // Kept even when the result is nullptr, together with the type asked for, which the mismatch
    // message needs later.
    assets_[*path] = {type, result};
    return result;
}

// The context holds pointers to `found` and to this library, so it serves one read and must not
// outlive either.
ReadContext ContentLibrary::AssetContext(const std::string& file, Problems& found) {
    ReadContext context;
    context.problems = &found;
    context.registry = &registry_;
    context.content = this;
    context.file = file;
    return context;
}

// A record that failed to read (or whose references did) has been reported already.
void ContentLibrary::CheckAsset(const TypeInfo& info, const void* made,
                                const ReadContext& context) {
    // What the check reports goes into the same list that callers test afterwards, so a failed
    // check rejects the asset just as a failed read does.
    if (made && info.check && !context.problems->HasErrors()) info.check(made, context);
}

// One chain picks how the file is read: a loader registered for the extension, else the JSON
// record reader. The first two branches refuse an unregistered type or a link that leads outside
// before anything is opened.
std::shared_ptr<const void> ContentLibrary::ReadAssetFile(const TypeInfo* info,
                                                          const std::string& path,
                                                          const std::string& file,
                                                          Problems& problems) {
    // Includes the dot and keeps its case: "icon.PNG" gives ".PNG", which is looked up as written.
    std::string extension = std::filesystem::path(path).extension().string();
    Problems found;
    std::shared_ptr<void> made;
    std::optional<std::filesystem::path> openable;
    if (!info || info->kind != TypeKind::Asset) {
        found.Error(file, "", "no asset type is registered for this reference");
    } else if (openable = OpenablePath(path, file, found); !openable) {
        // Reported: the file is never opened.
    } else if (auto loader = info->load_file.find(extension); loader != info->load_file.end()) {
        // A loader for the extension wins over the record reader, even for ".json". Exceptions
        // become errors here, so the caller's stack entry is still popped.
        try {
            made = loader->second(*openable, file, found);
        } catch (const std::exception& error) {
            found.Error(file, "", info->name + " could not be read: " + error.what());
        }
        // A loader may return nothing and stay silent; this ensures that the failure has a
        // message.
        if (!made && !found.HasErrors()) found.Error(file, "", info->name + " could not be read");
        CheckAsset(*info, made.get(), AssetContext(file, found));
    } else if (extension != ".json") {
        found.Error(file, "",
                    info->name + " files are .json" +
                        std::string(info->load_file.empty() ? "" : " or another known kind"));
    } else if (auto document = JsonDocument::Load(*openable, file, found, limits_.json)) {
        made = ReadAssetDocument(*info, *document, found);
    }
    std::shared_ptr<const void> result;
    // The object can exist and still have errors, from a bad field or from its check. It is
    // dropped here, so callers get a complete asset or nullptr.
    if (made && !found.HasErrors()) {
        result = made;
        // Recorded by address; the destructor removes the record.
        NoteAssetSource(result.get(), path);
    }
    problems.Append(found);
    return result;
}

// Shared by the file and text routes. The object may come back alongside errors, so both callers
// test `found` as well as the pointer.
std::shared_ptr<void> ContentLibrary::ReadAssetDocument(const TypeInfo& info,
                                                        const JsonDocument& document,
                                                        Problems& found) {
    std::shared_ptr<void> made;
    if (CheckFormat(document, found)) {
        ReadContext context = AssetContext(document.File(), found);
        made = ReadJsonAsset(info, document, context, found);
        CheckAsset(info, made.get(), context);
    }
    // Placed last so that it covers format, field and check errors alike.
    document.LocateProblems(found);
    return made;
}

// Takes the same reading and checking steps as a JSON file, but leaves the cache, the load stack
// and the noted sources alone. The type is tested before the text is parsed.
std::shared_ptr<const void> ContentLibrary::LoadAssetFromText(std::type_index type,
                                                              const std::string& file,
                                                              std::string text,
                                                              Problems& problems) {
    const TypeInfo* info = registry_.Find(type);
    if (!info || info->kind != TypeKind::Asset) {
        problems.Error(file, "", "no asset type is registered for this reference");
        return nullptr;
    }
    Problems found;
    std::shared_ptr<void> made;
    if (auto document = JsonDocument::Parse(file, std::move(text), found, limits_.json))
        made = ReadAssetDocument(*info, *document, found);
    problems.Append(found);
    return made && !found.HasErrors() ? made : nullptr;
}

bool ContentLibrary::BuildScene(Scene& scene, const std::string& relative, Problems& problems,
                                bool run_checks) {
    std::string why;
    auto path = Normalise(relative, &why);
    if (!path) {
        problems.Error(DisplayName(relative), "", "the scene path " + why);
        return false;
    }
    std::string file = DisplayName(*path);
    auto openable = OpenablePath(*path, file, problems);
    if (!openable) return false;
    return BuildSceneDocument(scene, JsonDocument::Load(*openable, file, problems, limits_.json),
                              problems, run_checks);
}

bool ContentLibrary::BuildSceneFromText(Scene& scene, const std::string& file, std::string text,
                                        Problems& problems, bool run_checks) {
    return BuildSceneDocument(scene,
                              JsonDocument::Parse(file, std::move(text), problems, limits_.json),
                              problems, run_checks);
}

// Common end of both scene routes. It reports straight into the caller's list and may leave
// `scene` partly filled when it returns false.
bool ContentLibrary::BuildSceneDocument(Scene& scene, std::optional<JsonDocument> document,
                                        Problems& problems, bool run_checks) {
    // The document was parsed before this call, so parse errors are already counted here; a failed
    // parse is recognised by the empty optional instead.
    std::size_t before = problems.ErrorCount();
    if (!document) return false;
    if (!CheckFormat(*document, problems)) {
        document->LocateProblems(problems);
        return false;
    }
    // Kept in a variable because the checks below need its map from objects to their places in the
    // file.
    TreeBuilder builder(*this, *document, problems);
    builder.BuildScene(scene);
    // Checks see only a scene that was built without errors, so they need not cope with a
    // half-built one.
    if (run_checks && problems.ErrorCount() == before)
        SceneChecks::RunAll({scene, document->File(), problems, builder.ObjectPointers()});
    document->LocateProblems(problems);
    // Counted after the checks, so an error added by one of them fails the scene too.
    return problems.ErrorCount() == before;
}

// Nothing is read until the source is used, and a bad path is reported only then. The function
// holds `this`, so the library must outlive the source; the path is copied. "scenes/cave.json" is
// named "cave", and scene checks stay off.
SceneSource ContentLibrary::Source(const std::string& relative) {
    std::string name = std::filesystem::path(relative).stem().string();
    return SceneSource{name, relative, [this, relative](Scene& scene, Problems& problems) {
                           return BuildScene(scene, relative, problems);
                       }};
}

// Keeps the project's order, so a position in this list equals what BuildIndexOf returns for that
// scene, as long as no scene is listed twice.
std::vector<SceneSource> ContentLibrary::BuildList() {
    std::vector<SceneSource> list;
    if (project_)
        for (const std::string& scene : project_->scenes)
            list.push_back(Source(scene));
    return list;
}

// Normalises the query first, so "scenes/./cave.json" finds "scenes/cave.json". A scene listed
// twice gives its first position.
int ContentLibrary::BuildIndexOf(const std::string& relative) const {
    auto path = Normalise(relative);
    if (!project_ || !path) return -1;
    for (std::size_t i = 0; i < project_->scenes.size(); ++i)
        if (project_->scenes[i] == *path) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
