// Paths in data and on disk: one rule for the game and for validation. A path
// may pass through symbolic links, but it must lead inside the content folder;
// one that does not is reported under its own name and never opened. A NUL
// byte in a path is refused, not cut short.

#include "engine/data/validate.hpp"

#include "data_fixture.hpp"

namespace data_test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Keeps a second scratch folder beside the content root, as the place for links to escape to. The
// files put there are valid content in their own right, so a loader that followed a link to one
// would have nothing else to object to, and the refusal can come only from the path check.
class ContentPaths : public DataTest {
  protected:
    ContentPaths() : outside_(testing_support::MakeScratchFolder("railstrike-outside-")) {
        Write("project.json", R"({"format": 1, "scenes": ["scenes/boot.json"]})");
        Write("scenes/boot.json", R"({"format": 1})");
        Write("templates/ok.json", R"({"format": 1, "root": {"name": "Ok"}})");
        testing_support::WriteFile(outside_, "far.json",
                                   R"({"format": 1, "root": {"name": "Far"}})");
        testing_support::WriteFile(outside_, "scene.json", R"({"format": 1})");
        testing_support::WriteFile(outside_, "gun.json", R"({"format": 1, "type": "Gun"})");
        testing_support::WriteFile(outside_, "folder/x.json",
                                   R"({"format": 1, "root": {"name": "X"}})");
    }
    // The base class takes care of the content root but knows nothing of this second folder.
    // Deleting a folder tree removes the symbolic links in it without touching their targets, so
    // the two folders can go in either order.
    ~ContentPaths() override { fs::remove_all(outside_); }

    // The parent folder is made first, because creating a link fails when its folder is missing;
    // "guns", for one, exists only once a case asks for it. The targets passed in are absolute, so
    // a link means the same wherever it sits.
    void Link(const std::string& relative, const fs::path& target) {
        fs::create_directories((root_ / relative).parent_path());
        fs::create_symlink(target, root_ / relative);
    }

    // The problems validation reports against one file.
    std::vector<std::string> ValidationProblemsOf(const std::string& relative) {
        // Validation covers the whole folder, so its report is narrowed to the file in question. A
        // problem filed under another name is dropped here, which is why a caller has to ask for
        // the link itself and not for a path beyond it.
        engine::ValidationReport report = engine::ValidateContent(root_);
        std::vector<std::string> lines;
        for (const engine::Problem& problem : report.problems.List())
            if (problem.file == Shown(relative)) lines.push_back(problem.Format());
        return lines;
    }

    // The problem a path gets when its links lead to `target`, outside.
    std::string Escapes(const std::string& relative, const fs::path& target) const {
        // The target is resolved in the same way as the expected message shows it: a temporary
        // folder may itself be reached through a link, and then its plain name would differ from
        // the one reported.
        return Shown(relative) +
               ": a symbolic link on this path leads outside the content folder (to " +
               fs::weakly_canonical(target).string() + "); content files stay inside it";
    }

    fs::path outside_;
};

TEST_F(ContentPaths, ALinkThatLeadsOutsideIsRefusedByGameAndValidationAlike) {
    // The link and the path used differ only in the folder case. There validation names the link,
    // "templates/linked", with the folder as its target, while the game names the path it was
    // asked for, "templates/linked/x.json", with the file x.json as its target.
    struct Case {
        const char* name;
        std::string link;  // where the link is, in the content folder
        fs::path target;   // where it leads
        std::string used;  // the path the game loads through it...
        fs::path reached;  // ...and where that leads
        std::function<void(const std::string&, engine::Problems&)> load;
    };
    auto load_template = [&](const std::string& path, engine::Problems& problems) {
        EXPECT_EQ(content_->LoadTemplate(path, problems), nullptr);
    };
    const Case cases[] = {
        {"a template", "templates/far.json", outside_ / "far.json", "templates/far.json",
         outside_ / "far.json", load_template},
        {"an asset leading to a system file", "guns/passwd.json", "/etc/passwd", "guns/passwd.json",
         "/etc/passwd",
         [&](const std::string& path, engine::Problems& problems) {
             EXPECT_EQ(content_->LoadAsset<Gun>(path, problems), nullptr);
         }},
        {"a scene", "scenes/far.json", outside_ / "scene.json", "scenes/far.json",
         outside_ / "scene.json",
         [&](const std::string& path, engine::Problems& problems) {
             engine::Scene scene(World(), "far", path, -1);
             EXPECT_FALSE(content_->BuildScene(scene, path, problems));
         }},
        {"a folder", "templates/linked", outside_ / "folder", "templates/linked/x.json",
         outside_ / "folder/x.json", load_template},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link(c.link, c.target);
        // ElementsAre with a single entry also rules out a second problem for the same link, such
        // as one from reading the file behind it.
        EXPECT_THAT(ValidationProblemsOf(c.link), ElementsAre(Escapes(c.link, c.target)));
        engine::Problems problems;
        c.load(c.used, problems);
        EXPECT_THAT(problems.Formatted(), ElementsAre(Escapes(c.used, c.reached)));
        // Removes the link and not what it points to, even when that is a folder, so each case is
        // tried with no other link in place.
        fs::remove(root_ / c.link);
    }
}

TEST_F(ContentPaths, ALinkThatStaysInsideIsFollowedByGameAndValidationAlike) {
    Link("templates/alias.json", root_ / "templates/ok.json");
    // This link leads back to the folder that holds it, so "templates/nested/nested/ok.json" is a
    // valid path too. A walk through the folder has to cope with that loop and still report
    // nothing.
    Link("templates/nested", root_ / "templates");
    Write("scenes/level.json", R"({"format": 1, "objects": [
        {"template": "templates/alias.json"}, {"template": "templates/nested/ok.json"}]})");
    Write("project.json", R"({"format": 1, "scenes": ["scenes/boot.json", "scenes/level.json"]})");
    engine::ValidationReport report = engine::ValidateContent(root_);
    EXPECT_THAT(report.problems.Formatted(), IsEmpty());
    engine::Problems problems;
    auto scene = Build("scenes/level.json", problems);
    EXPECT_THAT(problems.Formatted(), IsEmpty());
    // Both entries end at the same ok.json, one through a linked file and one through a linked
    // folder, and each makes a root object of its own.
    EXPECT_EQ(scene->Roots().size(), 2u);
}

TEST_F(ContentPaths, ANulByteInAPathIsRefusedNotCutShort) {
    // With the name cut at its NUL, each of these would load a file that exists.
    Write("scenes/level.json", R"({"format": 1})");
    Write("guns/a.json", R"({"format": 1, "type": "Gun"})");
    const std::pair<std::string, std::string> cases[] = {
        {R"({"format": 1, "objects": [{"template": "templates/ok.json\u0000.bak"}]})",
         "the template path holds a NUL byte, which no file name can; remove it"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Mover", "Weapon": "guns/a.json\u0000"}]}]})",
         "the asset path holds a NUL byte, which no file name can; remove it"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(message);
        Write("scenes/t.json", text);
        engine::Problems problems;
        Build("scenes/t.json", problems);
        // Stops the test if there is no problem at all, since front() on an empty list is
        // undefined.
        ASSERT_TRUE(problems.HasErrors());
        EXPECT_THAT(problems.List().front().message, message);
        // The path becomes the problem's file name, with the NUL written as four printable
        // characters so that the message isn't cut short either.
        EXPECT_THAT(problems.List().front().file, HasSubstr("\\x00"));
    }
    // A scene path in the project is refused at the place where it is written. Column 26 is the
    // opening quote of the first entry: the list's bracket is at column 25.
    Write("project.json", R"({"format": 1, "scenes": ["scenes/level.json\u0000.bak"]})");
    engine::Problems problems;
    EXPECT_FALSE(content_->LoadProject(problems));
    EXPECT_THAT(problems.Formatted(),
                ElementsAre(Shown("project.json") +
                            ":1:26: /scenes/0: expected a scene file inside the content folder, "
                            "found \"scenes/level.json\\x00.bak\": the path holds a NUL byte, "
                            "which no file name can; remove it"));
}

}  // namespace
}  // namespace data_test
