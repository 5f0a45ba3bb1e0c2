/*
 * Carries the position of a value through nested reads, reports problems there and looks up what
 * the value names. At returns a copy with a longer pointer, so the caller's context keeps its own
 * position. ResolveObject, LoadTemplate and LoadAsset return null after passing the reason to
 * Error, and the free functions supply checks and wording for the messages of readers.
 */
#include "engine/data/read_context.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/content.hpp"

namespace engine {

ReadContext ReadContext::At(const std::string& key) const {
    ReadContext child = *this;
    child.pointer = PointerAppend(pointer, key);
    return child;
}

ReadContext ReadContext::At(std::size_t index) const {
    ReadContext child = *this;
    child.pointer = PointerAppend(pointer, index);
    return child;
}

void ReadContext::Error(std::string message) const {
    // Without a problem list the message is dropped, so callers must go by the returned value, not
    // by the list.
    if (problems) problems->Error(file, pointer, std::move(message));
}

void ReadContext::Warning(std::string message) const {
    if (problems) problems->Warning(file, pointer, std::move(message));
}

Object* ReadContext::ResolveObject(std::string_view path) const {
    std::string shown(path);
    Object* found = nullptr;
    if (path.empty()) {
        Error("an object path cannot be empty; use null for no object");
        return nullptr;
    }
    if (path.front() == '/') {
        // A template root takes precedence over a scene when both are set. "/A/B" becomes a search
        // for "A/B" below it, so the root's own name is not part of the path.
        if (template_root) {
            found = path == "/" ? template_root : template_root->FindChild(path.substr(1));
        } else if (scene) {
            found = scene->Find(path);
        } else {
            Error("this file cannot refer to scene objects (\"" + shown + "\")");
            return nullptr;
        }
    } else if (path == "." || path.starts_with("./") || path == ".." || path.starts_with("../")) {
        if (!holder) {
            Error("a relative path (\"" + shown + "\") needs an object to start from");
            return nullptr;
        }
        found = holder->FindChild(path);
    } else {
        Error("\"" + shown + "\" is neither absolute nor relative: write \"/" + shown +
              "\" for a path from the root or \"./" + shown + "\" for a child");
        return nullptr;
    }
    // The branches that reported something have returned already, so a failed lookup gives one
    // message.
    if (!found) Error("no object at \"" + shown + "\"");
    return found;
}

std::shared_ptr<const ObjectTemplate> ReadContext::LoadTemplate(const std::string& path) const {
    if (!content) {
        Error("templates cannot be loaded here");
        return nullptr;
    }
    // `problems` may be null, so the library gets a local list, which is passed on only when there
    // is somewhere to put it.
    Problems found;
    TemplateRef loaded = content->LoadTemplate(path, found);
    if (problems) problems->Append(found);
    // Once a template has failed, later references find the failure cached: same message.
    if (!loaded) Error("the template \"" + path + "\" could not be loaded (see its problems)");
    return loaded;
}

std::shared_ptr<const void> ReadContext::LoadAsset(std::type_index type,
                                                   const std::string& path) const {
    if (!content) {
        Error("assets cannot be loaded here");
        return nullptr;
    }
    Problems found;
    // The result is untyped: the caller must cast it to the type it asked for through `type`.
    auto loaded = content->LoadAsset(type, path, found);
    if (problems) problems->Append(found);
    if (!loaded) Error("the asset \"" + path + "\" could not be loaded");
    return loaded;
}

bool CheckKnownKeys(const Json& object, const std::vector<std::string>& known,
                    const std::string& what, const ReadContext& context) {
    // The loop goes on after an unknown key, so that one pass reports them all.
    bool ok = true;
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        context.At(key).Error(what + " has no \"" + key + "\"" + DidYouMean(key, known));
        ok = false;
    }
    return ok;
}

bool WithinCount(std::size_t count, std::size_t limit, const std::string& owner,
                 const std::string& items, const ReadContext& context) {
    // The limit itself is allowed: with a limit of 256, a count of 256 passes and 257 is reported.
    if (count <= limit) return true;
    context.Error(owner + " has at most " + std::to_string(limit) + " " + items + ", found " +
                  std::to_string(count));
    return false;
}

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            std::string text = value.get<std::string>();
            // Counted in bytes: 40 are shown whole, while 41 become the first 37 plus "...", which
            // is 40 again.
            if (text.size() > 40) text = text.substr(0, 37) + "...";
            return "\"" + text + "\"";
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return value.dump();
        case Json::value_t::array:
            return "a list of " + std::to_string(value.size());
        case Json::value_t::object:
            return "an object";
        // Reached by the library's binary and discarded values.
        default:
            return "a value";
    }
}

}  // namespace engine
