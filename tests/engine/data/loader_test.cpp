// Scene, template and asset files turned into objects, components and values.

#include "data_fixture.hpp"

namespace data_test {
namespace {

using engine::Object;
using engine::Vec3;
using testing::ElementsAre;

// A single tolerance covers the whole offset between the two points, not each axis. Because this
// is a plain function, a failure is reported at the line inside it, so the printed components of
// the actual value help to tell which call went wrong.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << actual.x << "," << actual.y << "," << actual.z;
}

class Loader : public DataTest {};

// Covers one field of nearly every kind in a single scene. The gun and the template are written
// before the scene is built because the scene names them by path.
TEST_F(Loader, ASceneFileBecomesObjectsWithTheirFieldValues) {
    Write("guns/pistol.json", R"({"format": 1, "type": "Gun", "Id": "pistol", "Rounds": 12})");
    Write("templates/shot.json", R"({"format": 1, "root": {"name": "Shot"}})");
    // Actor's component list stands before its children in the text, yet "./Eye" names one of
    // those children. References can therefore be resolved only once the objects they name exist,
    // not while fields are read in order.
    Write("scenes/s.json", R"({
      // comments are allowed
      "format": 1,
      "objects": [
        {"name": "Route", "tag": "Untagged", "layer": 8, "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": 2,
         "children": [
           {"name": "Waypoint 0", "components": [{"type": "Marker"}]},
           {"name": "Waypoint 1", "active": false}
         ]},
        {"name": "Actor",
         "components": [{
           "type": "Mover", "enabled": false,
           "Active": false, "Count": -7, "Speed": 2.25, "Label": "runner \"1\"",
           "Offset": [1, -1], "Direction": [0, 1, 0], "Facing": {"quaternion": [0, 0.7071068, 0, 0.7071068]},
           "Tint": "#ff800080", "Temper": "scared", "Steps": [0.5, 1], "Moods": ["angry", 0],
           "Target": "/Route/Waypoint 1", "MarkerRef": "/Route/Waypoint 0",
           "Points": ["/Route", null, "./Eye"],
           "Spawn": "templates/shot.json", "Weapon": "guns/pistol.json"
         }],
         "children": [{"name": "Eye"}]}
      ]})");
    engine::Problems problems;
    auto scene = Build("scenes/s.json", problems);
    // Stops the test here with the reader's own messages, since the lookups below would otherwise
    // fail without saying why.
    ASSERT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());

    Object* route = scene->Find("/Route");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->Layer(), 8);
    ExpectNear(route->transform.LocalPosition(), {1, 2, 3});
    // The file gives angles in degrees: 90 about y swings the forward axis round to +x.
    ExpectNear(route->transform.Forward(), {1, 0, 0});
    // A single number for scale applies to all three axes, so 2 becomes (2, 2, 2).
    EXPECT_EQ(route->transform.LocalScale(), Vec3(2));
    EXPECT_FALSE(scene->Find("/Route/Waypoint 1")->ActiveSelf());

    auto* mover = scene->Find("/Actor")->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    // Lower-case "enabled" is the component's own switch, while "Active" is an ordinary field of
    // Mover. Both are set to false, and each must reach its own place.
    EXPECT_FALSE(mover->Enabled());
    EXPECT_FALSE(mover->Active);
    EXPECT_EQ(mover->Count, -7);
    EXPECT_FLOAT_EQ(mover->Speed, 2.25f);
    EXPECT_EQ(mover->Label, "runner \"1\"");
    EXPECT_EQ(mover->Offset, engine::Vec2(1, -1));
    // The quaternion form describes a turn with the same effect on forward as the 90 degree
    // rotation given to Route.
    ExpectNear(mover->Facing * engine::kForward, {1, 0, 0});
    // The colour is read as pairs of hex digits with alpha last. In "#ff800080" the second and
    // fourth pairs are 80, which is 128, so green and alpha are both 128/255, about 0.502.
    EXPECT_NEAR(mover->Tint.g, 128.0f / 255, 1e-6f);
    EXPECT_NEAR(mover->Tint.a, 128.0f / 255, 1e-6f);
    EXPECT_EQ(mover->Temper, Mood::scared);
    EXPECT_THAT(mover->Steps, ElementsAre(0.5f, 1.0f));
    // Enum values may be given by name or by number, even within one list: "angry" is matched by
    // name and 0 becomes Mood::calm.
    EXPECT_THAT(mover->Moods, ElementsAre(Mood::angry, Mood::calm));
    // Waypoint 1 was loaded inactive, and a reference to it must still resolve.
    EXPECT_EQ(mover->Target.Get(), scene->Find("/Route/Waypoint 1"));
    // The path in the file names an object, but the field refers to a component, so the reader has
    // to pick the Marker on that object.
    EXPECT_EQ(mover->MarkerRef.Get(), scene->Find("/Route/Waypoint 0")->GetComponent<Marker>());
    // A null entry stays in the list as an empty reference, which keeps the later entries at their
    // positions. "./Eye" starts from the object that carries the component, whereas a leading
    // slash starts from the scene.
    EXPECT_THAT(mover->Points, ElementsAre(engine::Ref<Object>(route), engine::Ref<Object>(),
                                           engine::Ref<Object>(scene->Find("/Actor/Eye"))));
    ASSERT_NE(mover->Spawn, nullptr);
    EXPECT_EQ(mover->Spawn->Root().Name(), "Shot");
    EXPECT_EQ(mover->Spawn->Source(), "templates/shot.json");
    ASSERT_NE(mover->Weapon, nullptr);
    EXPECT_EQ(mover->Weapon->Rounds, 12);
    EXPECT_FLOAT_EQ(mover->Weapon->Spread, 0.5f);  // unset fields keep the class default
}

TEST_F(Loader, FieldsNotInTheFileKeepTheClassDefaults) {
    Write("scenes/s.json",
          R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover"}]}]})");
    engine::Problems problems;
    auto scene = Build("scenes/s.json", problems);
    // A Mover built directly, attached to no object, supplies the expected values, so the checks
    // against it follow any change to the class defaults.
    const Mover defaults;
    auto* mover = scene->Find("/A")->GetComponent<Mover>();
    EXPECT_EQ(mover->Count, defaults.Count);
    EXPECT_EQ(mover->Label, defaults.Label);
    EXPECT_EQ(mover->Direction, defaults.Direction);
    // The registry can also report defaults by field name without a scene. This one is compared
    // with a literal, so changing Mover's default speed means changing this line.
    EXPECT_EQ(engine::DefaultsOf(*engine::TypeRegistry::Global().Find("Mover"))["Speed"], 1.5);
}

// Two instances of one template stand side by side. Enemy A is changed in several ways and Enemy B
// only renamed, so a change that leaked into the shared template would show up in B.
TEST_F(Loader, TemplateInstancesTakeOverridesExtrasAndNestedTemplates) {
    // Inside a template "/" is the template's own root, so this Target has to end up at whichever
    // object the limb becomes.
    Write("templates/limb.json", R"({"format": 1, "root": {"name": "Limb",
        "components": [{"type": "Mover", "Speed": 9, "Target": "/"}]}})");
    // The body nests the limb under the new name "Arm" and gives it a child the limb itself lacks.
    // MarkerRef points at that added child, so it can be resolved only after the nested instance
    // has received its extras.
    Write("templates/body.json", R"({"format": 1, "root": {"name": "Body",
        "components": [{"type": "Mover", "Label": "body", "Target": "/Arm", "MarkerRef": "/Arm/Hand"}],
        "children": [
          {"template": "templates/limb.json", "name": "Arm", "position": [1, 0, 0],
           "children": [{"name": "Hand", "components": [{"type": "Marker"}]}]}
        ]}})");
    // Keys of "set" are paths within the instance, "." being its root. Below each path, component
    // names lead to field values, and object properties such as "active" sit beside them. In the
    // overriding values "/Goal" is looked up in the scene and "./Arm" in the instance.
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "Goal"},
        {"template": "templates/body.json", "name": "Enemy A", "position": [0, 0, 10],
         "set": {".": {"Mover": {"Label": "a", "Points": ["/Goal", "./Arm"]}},
                 "Arm": {"active": false, "Mover": {"Speed": 3}}},
         "components": [{"type": "Other"}]},
        {"template": "templates/body.json", "name": "Enemy B"}
    ]})");
    engine::Problems problems;
    auto scene = Build("scenes/s.json", problems);
    ASSERT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());

    Object* a = scene->Find("/Enemy A");
    Object* b = scene->Find("/Enemy B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* a_body = a->GetComponent<Mover>();
    EXPECT_EQ(a_body->Label, "a");
    ExpectNear(a->transform.LocalPosition(), {0, 0, 10});
    EXPECT_NE(a->GetComponent<Other>(), nullptr);
    // The extra component belongs to Enemy A's entry alone.
    EXPECT_EQ(b->GetComponent<Other>(), nullptr);
    // References inside a template point into each copy, not into the template.
    EXPECT_EQ(a_body->Target.Get(), a->FindChild("Arm"));
    EXPECT_EQ(a_body->MarkerRef.Get(), a->FindChild("Arm/Hand")->GetComponent<Marker>());
    EXPECT_EQ(b->GetComponent<Mover>()->Target.Get(), b->FindChild("Arm"));
    // Overrides reach into the instance and can point out of it.
    EXPECT_THAT(a_body->Points, ElementsAre(engine::Ref<Object>(scene->Find("/Goal")),
                                            engine::Ref<Object>(a->FindChild("Arm"))));
    auto* a_arm = a->FindChild("Arm")->GetComponent<Mover>();
    EXPECT_FALSE(a->FindChild("Arm")->ActiveSelf());
    // Speed passes through two levels: the limb says 9, and Enemy A's override for "Arm" replaces
    // that with 3. Enemy B has no override and keeps 9.
    EXPECT_FLOAT_EQ(a_arm->Speed, 3.0f);
    EXPECT_FLOAT_EQ(b->FindChild("Arm")->GetComponent<Mover>()->Speed, 9.0f);
    EXPECT_EQ(a_arm->Target.Get(), a->FindChild("Arm"));  // "/" of the nested template
    EXPECT_EQ(b->GetComponent<Mover>()->Label, "body");
}

// Sharing is checked by comparing pointers, since two separate copies of an asset would hold equal
// values and go unnoticed.
TEST_F(Loader, AssetsAreLoadedOnceAndShared) {
    Write("templates/bolt.json", R"({"format": 1, "root": {"name": "Bolt"}})");
    Write("guns/bow.json",
          R"({"format": 1, "type": "Gun", "Id": "bow", "Projectile": "templates/bolt.json"})");
    // B spells the path as "guns/./bow.json". Both spellings have to lead to the same loaded
    // asset, or the file would be loaded twice.
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Mover", "Weapon": "guns/bow.json", "Spawn": "templates/bolt.json"}]},
        {"name": "B", "components": [{"type": "Mover", "Weapon": "guns/./bow.json"}]}]})");
    engine::Problems problems;
    auto scene = Build("scenes/s.json", problems);
    ASSERT_TRUE(problems.Empty()) << testing::PrintToString(problems.Formatted());
    auto* a = scene->Find("/A")->GetComponent<Mover>();
    auto* b = scene->Find("/B")->GetComponent<Mover>();
    EXPECT_EQ(a->Weapon.get(), b->Weapon.get());
    EXPECT_EQ(a->Weapon, content_->LoadAsset<Gun>("guns/bow.json", problems));
    // The bolt is reached once through the gun and once directly from the component, and both must
    // yield the same template.
    EXPECT_EQ(a->Weapon->Projectile, a->Spawn);
    EXPECT_EQ(engine::AssetSource(a->Weapon.get()), "guns/bow.json");

    engine::Problems as_other;
    // The gun is already loaded, so asking for it as a Tune must give null and a message instead
    // of a pointer of the wrong type. That message carries no line or column, unlike the one
    // below, which comes from reading the file.
    EXPECT_EQ(content_->LoadAsset<Tune>("guns/bow.json", as_other), nullptr);
    EXPECT_THAT(as_other.Formatted(),
                ElementsAre(Shown("guns/bow.json") + ": this file was loaded as Gun, not as Tune"));

    // The mismatch here is in the file's own "type" value. Its opening quote is the 23rd character
    // of the first line, hence 1:23 in the message.
    Write("guns/wrong.json", R"({"format": 1, "type": "Mover"})");
    engine::Problems wrong;
    EXPECT_EQ(content_->LoadAsset<Gun>("guns/wrong.json", wrong), nullptr);
    EXPECT_THAT(wrong.Formatted(), ElementsAre(Shown("guns/wrong.json") +
                                               ":1:23: /type: expected an asset of type \"Gun\", "
                                               "found \"Mover\""));
}

TEST_F(Loader, AssetTypesMayReadTheirOwnJsonAndOtherFileFormats) {
    Write("tunes/a.json", R"({"format": 1, "type": "Tune", "notes": [3, 1, 4]})");
    Write("tunes/b.txt", "la la la\n");
    Write("tunes/c.txt", "");
    Write("tunes/d.json", R"({"format": 1, "type": "Tune"})");
    Write("tunes/e.wav", "RIFF");
    engine::Problems problems;
    auto a = content_->LoadAsset<Tune>("tunes/a.json", problems);
    auto b = content_->LoadAsset<Tune>("tunes/b.txt", problems);
    ASSERT_TRUE(a && b) << testing::PrintToString(problems.Formatted());
    EXPECT_THAT(a->notes, ElementsAre(3, 1, 4));
    // The newline at the end of the text file is not part of the tune.
    EXPECT_EQ(b->text, "la la la");
    // Each file fails for a different reason: empty text, a missing list and an unsupported
    // extension. A missing key has no position of its own, so d.json is reported at 1:1, where the
    // enclosing object starts, with a pointer to the absent "/notes".
    const std::pair<const char*, std::string> failures[] = {
        {"tunes/c.txt", Shown("tunes/c.txt") + ": an empty tune"},
        {"tunes/d.json", Shown("tunes/d.json") + ":1:1: /notes: a tune needs a list of notes"},
        {"tunes/e.wav", Shown("tunes/e.wav") + ": Tune files are .json or another known kind"},
    };
    for (const auto& [file, message] : failures) {
        // A fresh list for each file lets the check demand exactly one message.
        engine::Problems failed;
        EXPECT_EQ(content_->LoadAsset<Tune>(file, failed), nullptr);
        EXPECT_THAT(failed.Formatted(), ElementsAre(message));
    }
}

TEST_F(Loader, ALoadedSceneRunsItsHooksInExecutionOrder) {
    Write(
        "scenes/s.json",
        R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Speed": 4}]}]})");
    // The scene is loaded by the world from its build list here, not through the fixture's Build.
    // The 0 passed below is the position in this list.
    World().SetBuildList({content_->Source("scenes/s.json")});
    ASSERT_TRUE(World().LoadSceneNow(0));
    EXPECT_EQ(World().ActiveScene().Path(), "scenes/s.json");
    Mover* mover = World().FindFirst<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->Speed, 4.0f);
    EXPECT_TRUE(mover->IsActiveAndEnabled());
}

TEST_F(Loader, NamedOperationsReachEveryComponentThatHasThem) {
    // Target carries two Movers, an Other and a Marker, so a call by name has to reach several
    // components and types. The three buttons cover an operation with no argument, one with a
    // number and one with an object.
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "Target", "components": [{"type": "Mover"}, {"type": "Other"}, {"type": "Marker"}, {"type": "Mover"}]},
        {"name": "Play", "components": [{"type": "Button", "OnClick": {"target": "/Target", "operation": "Poke"}}]},
        {"name": "Half", "components": [{"type": "Button", "OnClick": {"target": "/Target", "operation": "PokeBy", "argument": 0.5}}]},
        {"name": "Aim", "components": [{"type": "Button", "OnClick": {"target": "/Target", "operation": "Aim", "argument": "/Play"}}]}
    ]})");
    World().SetBuildList({content_->Source("scenes/s.json")});
    ASSERT_TRUE(World().LoadSceneNow(0));
    Object* target = World().FindObject("Target");
    auto movers = target->GetComponents<Mover>();
    World().FindObject("Play")->GetComponent<Button>()->OnClick.Invoke();
    EXPECT_EQ(movers[0]->pokes, 1);
    EXPECT_EQ(movers[1]->pokes, 1);
    EXPECT_EQ(target->GetComponent<Other>()->pokes, 1);
    World().FindObject("Half")->GetComponent<Button>()->OnClick.Invoke();
    // Checked on the second Mover, which shows that the argument is not passed to the first one
    // alone.
    EXPECT_FLOAT_EQ(movers[1]->last_amount, 0.5f);
    // An argument naming an object was resolved when the scene was read.
    World().FindObject("Aim")->GetComponent<Button>()->OnClick.Invoke();
    EXPECT_EQ(movers[0]->aimed.Get(), World().FindObject("Play"));
    // The result is the number of components that ran the operation: two Movers and the Other make
    // 3, and the Marker adds nothing. A name that nobody has gives 0 and is not a failure.
    EXPECT_EQ(engine::InvokeOperation(*target, "Poke"), 3);
    EXPECT_EQ(engine::InvokeOperation(*target, "Nothing"), 0);
}

// A binding read with a registry of its own calls through that registry, also
// for components its target gains after the scene was read.
TEST_F(Loader, BindingsCallThroughTheRegistryTheyWereReadWith) {
    // Declared before the library and the scene that use it, so it is destroyed after both.
    engine::TypeRegistry local;
    RegisterTestTypes(local);
    // With the test types gone from the global registry, a binding that looked there would find no
    // "Poke", so the counts below can come only from the local one.
    RemoveTestTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary content(World(), root_, local);
    Write("scenes/s.json", R"({"format": 1, "objects": [
        {"name": "Target", "components": [{"type": "Mover"}]},
        {"name": "Play", "components": [{"type": "Button", "OnClick": {"target": "/Target", "operation": "Poke"}}]}
    ]})");
    engine::Problems problems;
    // Built by hand so that the library with the local registry fills the scene, not the fixture's
    // content_.
    auto scene = std::make_unique<engine::Scene>(World(), "test", "scenes/s.json", -1);
    content.BuildScene(*scene, "scenes/s.json", problems);
    ASSERT_TRUE(problems.Empty()) << problems.Formatted().front();
    Object* target = scene->Find("Target");
    ASSERT_NE(target, nullptr);
    // Added after the binding was read. It can be poked only if the target's components are looked
    // up at the time of the call.
    auto* later = target->AddComponent<Mover>();
    scene->Find("Play")->GetComponent<Button>()->OnClick.Invoke();
    EXPECT_EQ(target->GetComponent<Mover>()->pokes, 1);
    EXPECT_EQ(later->pokes, 1);
    RegisterTestTypes(engine::TypeRegistry::Global());  // for the fixture's clean-up
}

TEST_F(Loader, BindingsAreCheckedWhenTheSceneLoads) {
    // Each case pairs a binding with the pointer and message expected for it. Button is the second
    // object, hence "/objects/1". A missing argument is reported at the operation, because there
    // is no argument to point at, while a surplus one is reported at the argument itself.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"target": "/Target", "operation": "Pokee"})",
         "/objects/1/components/0/OnClick/operation: no component of \"/Target\" has an "
         "operation \"Pokee\" (did you mean \"Poke\"?)"},
        {R"({"target": "/Target", "operation": "PokeBy"})",
         "/objects/1/components/0/OnClick/operation: \"PokeBy\" needs an argument: a number"},
        {R"({"target": "/Target", "operation": "Poke", "argument": 1})",
         "/objects/1/components/0/OnClick/argument: \"Poke\" takes no argument"},
        {R"({"target": "/Nobody", "operation": "Poke"})",
         "/objects/1/components/0/OnClick/target: no object at \"/Nobody\""},
    };
    for (const auto& [binding, message] : cases) {
        // All cases share the checks below, so the trace tells which binding failed.
        SCOPED_TRACE(binding);
        // Every round overwrites the same path, so Build has to read the file afresh each time.
        Write("scenes/s.json", std::string(R"({"format": 1, "objects": [
            {"name": "Target", "components": [{"type": "Mover"}]},
            {"name": "Button", "components": [{"type": "Button", "OnClick": )") +
                                   binding + "}]}]}");
        engine::Problems problems;
        Build("scenes/s.json", problems);
        // One mistake must give one problem, with no follow-up errors. The check also guards the
        // indexing on the next line.
        ASSERT_EQ(problems.List().size(), 1u) << testing::PrintToString(problems.Formatted());
        EXPECT_EQ(problems.List()[0].pointer + ": " + problems.List()[0].message, message);
    }
}

}  // namespace
}  // namespace data_test
