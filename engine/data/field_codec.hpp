/*
 * Converts field values between JSON and C++, with the codec chosen at compile time from the
 * field's type. Read checks the JSON before it assigns, so a value refused here is reported
 * through the ReadContext, the call returns false and the field keeps what it held; rotations and
 * colors are handed whole to helpers. Expected supplies the wording for those messages, and the
 * list codec builds its own Expected, Read and Write from its element's codec. Object paths,
 * templates and assets are looked up through the context during Read. Write takes no context and
 * reports nothing.
 */
#pragma once
// How each field type is read from and written to JSON.
//
//   bool, int32_t, float, std::string    true, 3, 2.5, "text"
//   Vec2, Vec3                           [x, y], [x, y, z]
//   Quat                                 Euler degrees [x, y, z], or {"quaternion": [x, y, z, w]}
//   Color                                "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..1
//   registered enums                     "name" or the number of a listed value
//   std::vector<T>                       [T, ...]
//   Ref<Object>                          "/Path/From/Root", "./Child", "../Sibling", or null
//   Ref<T> (a component)                 the path of an object carrying a T, or
//                                        {"object": "<path>", "type": "<exact type name>"}
//   TemplateRef                          "templates/enemy.json" (relative to the content folder)
//   std::shared_ptr<const T> (an asset)  "weapons/pistol.json", or null

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component_type.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/data/read_context.hpp"
#include "engine/data/type_info.hpp"

namespace engine {

// Only declared, so a field whose type has no matching specialization fails to compile instead of
// failing at load. Enable is the slot where the partial specializations below put their enable_if
// conditions.
template <class T, class Enable = void>
struct FieldCodec;

namespace codec_detail {

// Stops at the first bad element, when earlier slots of out are already written, so callers pass a
// scratch array and copy it only on success. For [1, "a", 3] with count 3, out[0] becomes 1, the
// error is placed on element 1 and the result is false.
inline bool ReadNumbers(const Json& value, float* out, std::size_t count,
                        const ReadContext& context, const char* what) {
    if (!value.is_array() || value.size() != count) {
        context.Error(std::string("expected ") + what + ", found " + Describe(value));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) {
            context.At(i).Error("expected a number, found " + Describe(value[i]));
            return false;
        }
        // Being finite as a double is not enough: 1e39 passes the test above but exceeds the
        // largest float, about 3.4e38, and converting it would have no defined result.
        if (std::fabs(value[i].get<double>()) > std::numeric_limits<float>::max()) {
            context.At(i).Error("the number " + value[i].dump() + " is too large");
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

// Three outcomes, because null is a successful read that clears the reference, while Invalid has
// already been reported and must leave the reference alone. The path is set only for Path.
enum class PathValue { Null, Path, Invalid };
// References are written as a path string, or null for none.
inline PathValue ReadPath(const Json& value, std::string& path, const ReadContext& context,
                          const std::string& expected) {
    if (value.is_null()) return PathValue::Null;
    if (!value.is_string()) {
        context.Error("expected " + expected + ", found " + Describe(value));
        return PathValue::Invalid;
    }
    path = value.get<std::string>();
    return PathValue::Path;
}

bool ReadColor(const Json& value, Color& out, const ReadContext& context);
Json WriteColor(const Color& color);
bool ReadRotation(const Json& value, Quat& out, const ReadContext& context);

}  // namespace codec_detail

// Strict on purpose of type: 0, 1 and "true" are refused rather than converted.
template <>
struct FieldCodec<bool> {
    static std::string Expected() { return "true or false"; }
    static bool Read(const Json& value, bool& out, const ReadContext& context) {
        if (!value.is_boolean()) {
            context.Error("expected true or false, found " + Describe(value));
            return false;
        }
        out = value.get<bool>();
        return true;
    }
    static Json Write(bool value) { return value; }
};

template <>
struct FieldCodec<int32_t> {
    static std::string Expected() { return "a whole number"; }
    static bool Read(const Json& value, int32_t& out, const ReadContext& context) {
        // Going through double lets 3.0 and 3e0 count as 3, while 2.5 fails below because its
        // floor is 2. For a non-number, 0.5 merely fills the variable so that nothing is extracted
        // from a value of the wrong type.
        double number = value.is_number() ? value.get<double>() : 0.5;
        if (!value.is_number() || !std::isfinite(number) || std::floor(number) != number) {
            context.Error("expected a whole number, found " + Describe(value));
            return false;
        }
        // Must come before the cast, since casting an out-of-range double to int32_t is undefined.
        // Both limits are exact as doubles, so 2147483647 passes and 2147483648 is refused.
        if (number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max()) {
            context.Error("expected a whole number from -2147483648 to 2147483647, found " +
                          value.dump());
            return false;
        }
        out = static_cast<int32_t>(number);  // exact: every int32 is a double
        return true;
    }
    static Json Write(int32_t value) { return value; }
};

template <>
struct FieldCodec<float> {
    static std::string Expected() { return "a number"; }
    static bool Read(const Json& value, float& out, const ReadContext& context) {
        if (!value.is_number() || !std::isfinite(value.get<double>())) {
            context.Error("expected a number, found " + Describe(value));
            return false;
        }
        double number = value.get<double>();
        // The same range rule as in ReadNumbers, tested before narrowing: 3e38 passes, 4e38 does
        // not.
        if (std::fabs(number) > std::numeric_limits<float>::max()) {
            context.Error("the number " + value.dump() + " is too large");
            return false;
        }
        // Precision beyond a float is rounded away without a message: 16777217 is stored as
        // 16777216.
        out = static_cast<float>(number);
        return true;
    }
    // Json holds floating-point numbers as doubles, so 0.1f is written with the digits of its
    // widened value, 0.10000000149011612.
    static Json Write(float value) { return value; }
};

template <>
struct FieldCodec<std::string> {
    static std::string Expected() { return "a string"; }
    static bool Read(const Json& value, std::string& out, const ReadContext& context) {
        if (!value.is_string()) {
            context.Error("expected a string, found " + Describe(value));
            return false;
        }
        out = value.get<std::string>();
        return true;
    }
    static Json Write(const std::string& value) { return value; }
};

template <>
struct FieldCodec<Vec2> {
    static std::string Expected() { return "[x, y]"; }
    static bool Read(const Json& value, Vec2& out, const ReadContext& context) {
        // A scratch array, so that a bad second number cannot leave out half changed.
        float v[2];
        if (!codec_detail::ReadNumbers(value, v, 2, context, "[x, y]")) return false;
        out = {v[0], v[1]};
        return true;
    }
    static Json Write(Vec2 v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static std::string Expected() { return "[x, y, z]"; }
    static bool Read(const Json& value, Vec3& out, const ReadContext& context) {
        float v[3];
        if (!codec_detail::ReadNumbers(value, v, 3, context, "[x, y, z]")) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static Json Write(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Quat> {
    static std::string Expected() {
        return "Euler degrees [x, y, z] or {\"quaternion\": [x, y, z, w]}";
    }
    static bool Read(const Json& value, Quat& out, const ReadContext& context) {
        return codec_detail::ReadRotation(value, out, context);
    }
    // Always writes the Euler form, so a rotation given as a quaternion comes back as three
    // angles.
    static Json Write(Quat q) {
        Vec3 e = ToEuler(q);
        return Json::array({e.x, e.y, e.z});
    }
};

template <>
struct FieldCodec<Color> {
    static std::string Expected() { return "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1"; }
    static bool Read(const Json& value, Color& out, const ReadContext& context) {
        return codec_detail::ReadColor(value, out, context);
    }
    static Json Write(const Color& color) { return codec_detail::WriteColor(color); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Read passes its context so that the lookup gets that context's registry. Expected and Write
    // have no context and look up with a null registry instead.
    static const EnumInfo* Info(const ReadContext* context) {
        return FindEnumInfo(context ? context->registry : nullptr, std::type_index(typeid(E)));
    }
    static std::string Expected() {
        const EnumInfo* info = FindEnumInfo(nullptr, std::type_index(typeid(E)));
        return info ? "one of " + info->NameList() : "a number";
    }
    static bool Read(const Json& value, E& out, const ReadContext& context) {
        const EnumInfo* info = Info(&context);
        int64_t number = 0;
        // info may be null and is passed on as it is. The number reaches E only after ReadEnum
        // accepts it, because the cast below checks nothing.
        if (!ReadEnum(info, value, number, context)) return false;
        out = static_cast<E>(number);
        return true;
    }
    static Json Write(E value) {
        const EnumInfo* info = FindEnumInfo(nullptr, std::type_index(typeid(E)));
        auto number = static_cast<int64_t>(value);
        // The first listed name with this number wins, so if two names share the value 0, the
        // earlier one is written. An enum without info, or a value that is not listed, falls
        // through to the plain number.
        if (info)
            for (const auto& [name, listed] : info->values)
                if (listed == number) return name;
        return number;
    }
};

// Lists nest, since T may itself be a vector: [[1, 2], [3]] reads into a vector of int32_t
// vectors. T must be default constructible.
template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Expected() { return "a list of " + FieldCodec<T>::Expected(); }
    static bool Read(const Json& value, std::vector<T>& out, const ReadContext& context) {
        if (!value.is_array()) {
            context.Error("expected a list of " + FieldCodec<T>::Expected() + ", found " +
                          Describe(value));
            return false;
        }
        std::vector<T> items(value.size());
        bool ok = true;
        // Carries on after a bad element so that one pass reports them all: for int32_t, [1, "a",
        // 2.5] gives errors at elements 1 and 2, and out is not touched.
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Reading into a separate item instead of items[i] also suits std::vector<bool>, whose
            // elements cannot bind to a bool&.
            T item{};
            if (FieldCodec<T>::Read(value[i], item, context.At(i))) {
                items[i] = std::move(item);
            } else {
                ok = false;
            }
        }
        if (ok) out = std::move(items);
        return ok;
    }
    static Json Write(const std::vector<T>& items) {
        // Starts as an array because a default Json is null: an empty list must be written as [],
        // which Read accepts, and not as null, which it refuses.
        Json list = Json::array();
        for (const T& item : items)
            list.push_back(FieldCodec<T>::Write(item));
        return list;
    }
};

template <>
struct FieldCodec<Ref<Object>> {
    static std::string Expected() {
        return "an object path such as \"/Route/Waypoint 1\" or \"./Child\"";
    }
    static bool Read(const Json& value, Ref<Object>& out, const ReadContext& context) {
        std::string path;
        codec_detail::PathValue kind = codec_detail::ReadPath(value, path, context, Expected());
        // Null and Invalid both end here: null clears out and succeeds, while Invalid fails and
        // leaves out unchanged.
        if (kind != codec_detail::PathValue::Path) {
            if (kind == codec_detail::PathValue::Null) out = nullptr;
            return kind == codec_detail::PathValue::Null;
        }
        // The path is resolved now and not kept, so the target has to be findable when this runs.
        // If it is not, the read fails without adding a message here.
        Object* object = context.ResolveObject(path);
        if (!object) return false;
        out = object;
        return true;
    }
    // Writes the path the object reports now, whatever form was read, since the ref holds the
    // object and not the original text.
    static Json Write(const Ref<Object>& ref) { return ref ? Json(ref->Path()) : Json(nullptr); }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    // Named even before T is registered: a field may name a type that a later
    // folder registers, and its description is fixed at the field's registration.
    static std::string Expected() {
        return "the path of an object carrying a " + ComponentTypes::Get<T>().name;
    }
    static bool Read(const Json& value, Ref<T>& out, const ReadContext& context) {
        if (value.is_null()) {
            out = nullptr;
            return true;
        }
        std::string path;
        std::string type_name;
        if (value.is_string()) {
            path = value.get<std::string>();
        } else if (value.is_object() && value.contains("object") && value["object"].is_string()) {
            path = value["object"].get<std::string>();
            if (value.contains("type")) {
                // Checked first because get<std::string>() throws on any other type. The error is
                // placed on the "type" key rather than on the whole field.
                if (!value["type"].is_string()) {
                    context.At("type").Error("expected a component type name, found " +
                                             Describe(value["type"]));
                    return false;
                }
                type_name = value["type"].get<std::string>();
            }
        } else {
            context.Error("expected " + Expected() + ", found " + Describe(value));
            return false;
        }
        Object* object = context.ResolveObject(path);
        if (!object) return false;
        // The first match in Components() order wins. The dynamic_cast also accepts classes
        // derived from T, so when an object carries two such components, a plain path takes the
        // earlier one and "type" can select the other. That name is compared with the component's
        // own type name, so naming a base class does not match a derived component. An empty
        // "type" counts as none.
        for (const auto& component : object->Components()) {
            T* match = dynamic_cast<T*>(component.get());
            if (match && (type_name.empty() || component->Type().name == type_name)) {
                out = match;
                return true;
            }
        }
        context.Error("\"" + path + "\" carries no " +
                      (type_name.empty() ? ComponentTypeName(typeid(T)) : type_name));
        return false;
    }
    static Json Write(const Ref<T>& ref) {
        // Writes the owning object's path as a plain string, the form that Read matches by T
        // alone.
        return ref ? Json(ref->GetObject().Path()) : Json(nullptr);
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static std::string Expected() { return "a template file such as \"templates/enemy.json\""; }
    static bool Read(const Json& value, TemplateRef& out, const ReadContext& context) {
        std::string path;
        codec_detail::PathValue kind = codec_detail::ReadPath(value, path, context, Expected());
        if (kind != codec_detail::PathValue::Path) {
            if (kind == codec_detail::PathValue::Null) out = nullptr;
            return kind == codec_detail::PathValue::Null;
        }
        // Loaded into a local first, so a failed load leaves the previous template in out.
        TemplateRef loaded = context.LoadTemplate(path);
        if (!loaded) return false;
        out = std::move(loaded);
        return true;
    }
    static Json Write(const TemplateRef& ref) {
        // Only a template with a source path can be named in JSON; one without is written as null.
        return ref && !ref->Source().empty() ? Json(ref->Source()) : Json(nullptr);
    }
};

// Assets: any registered asset type, shared read-only; one instance per file.
template <class T>
struct FieldCodec<std::shared_ptr<const T>, std::enable_if_t<!std::is_same_v<T, ObjectTemplate>>> {
    static std::string Expected() { return "a " + AssetTypeName(typeid(T)) + " file"; }
    static bool Read(const Json& value, std::shared_ptr<const T>& out, const ReadContext& context) {
        std::string path;
        codec_detail::PathValue kind = codec_detail::ReadPath(value, path, context, Expected());
        if (kind != codec_detail::PathValue::Path) {
            if (kind == codec_detail::PathValue::Null) out = nullptr;
            return kind == codec_detail::PathValue::Null;
        }
        auto loaded = context.LoadAsset(std::type_index(typeid(T)), path);
        if (!loaded) return false;
        // This cast has no runtime check: it relies on LoadAsset returning a T for T's type_index.
        // The result shares ownership with the loaded pointer.
        out = std::static_pointer_cast<const T>(loaded);
        return true;
    }
    static Json Write(const std::shared_ptr<const T>& asset) {
        // The source is found from the asset's address, so T itself needs no member that holds its
        // path.
        return asset ? Json(AssetSource(asset.get())) : Json(nullptr);
    }
};

}  // namespace engine
