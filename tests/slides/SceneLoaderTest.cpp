// The scene loader on hand-written files of both forms: the form by extension, header
// numbers, refused heads, truncated files, unknown classes, shows without slides, and what
// the thread's manager slot holds afterwards (a manager already there is never deleted, and a
// failed load puts it back).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/VQ_Error.h"
#include "host/classes/SceneClasses.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneFileHead.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/text/VQ_StaticText.h"
#include "tests/slides/SceneFixtures.h"

using namespace scenebytes;

namespace {

// A scene object that notes which manager was current while it was read.
class ProbeObject : public VQ_ABObj_Constructor {
 public:
  static inline VQ_DocResManager* seen = nullptr;
  // Takes no bytes from the archive, so a probe's whole record is its class name and version. What
  // it notes is static and outlives the object, so a test can look at it after the load.
  bool Read(VQ_Archive&, int32_t) {
    seen = CurrentDocResManagerSlot();
    return true;
  }
  ZQK_RenderObj* CreateRenderObject() override { return nullptr; }
};

class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSlideClasses();
    RegisterClass<ProbeObject>(SceneObjectRegistry(), u"TestProbeObject");
    // The process id and test name keep parallel runs apart. In the parameterized tests the name
    // contains a slash, so the folder is nested and create_directories has to make several levels.
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane_loader_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "scenes.old");
    // The manager already in the slot is a member of the fixture, not a heap object, so a loader
    // that deleted it would break the test at once.
    CurrentDocResManagerSlot() = &previous_;
  }
  void TearDown() override {
    CurrentDocResManagerSlot() = nullptr;
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const auto path = dir_ / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty file is still created. The write is skipped because data() of an empty vector may
    // be null.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  // Loads, checks the slot and frees show and manager the way the player does.
  std::unique_ptr<VQ_SlideShow_Light> Load(const std::filesystem::path& path) {
    std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
    // The loader leaves its new manager in the slot and hands it over to the caller. It is kept
    // here because Free needs it later.
    loaded_ = CurrentDocResManagerSlot();
    EXPECT_NE(loaded_, &previous_);
    EXPECT_NE(loaded_, nullptr);
    return show;
  }
  // Frees what a load returned. The show is destroyed first, while its own manager is alive and
  // current, then the manager itself; after that the slot goes back to the earlier manager, so it
  // never keeps a pointer to the deleted one.
  void Free(std::unique_ptr<VQ_SlideShow_Light> show) {
    CurrentDocResManagerSlot() = loaded_;
    show.reset();
    delete loaded_;
    CurrentDocResManagerSlot() = &previous_;
  }
  // Gives the error text of a load that should fail, after checking that the old manager is back
  // in the slot. An unexpected success is freed and returns "loaded", which contains none of the
  // texts the callers look for. Just VQ_Error is caught, so a thrown number would fail the test.
  std::string ErrorOf(const std::filesystem::path& path) {
    try {
      std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
      loaded_ = CurrentDocResManagerSlot();
      Free(std::move(show));
      return "loaded";
    } catch (const VQ_Error& e) {
      EXPECT_EQ(CurrentDocResManagerSlot(), &previous_) << "slot not restored";
      return e.Describe();
    }
  }

  std::filesystem::path dir_;
  VQ_DocResManager previous_;
  VQ_DocResManager* loaded_ = nullptr;
};

struct GoodCase {
  const char* name;
  const char* file;
  Bytes bytes;
};

class SceneLoaderGood : public SceneLoaderTest, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(SceneLoaderGood, LoadsOneSlideWithItsName) {
  const GoodCase& c = GetParam();
  auto show = Load(Write(c.file, c.bytes));
  ASSERT_EQ(show->slides.size(), 1u);
  EXPECT_EQ(show->slides[0]->name.value, u"Slide 0");
  EXPECT_FLOAT_EQ(show->slides[0]->showTime.value, 10.0f);
  ASSERT_TRUE(show->slides[0]->GetContent());
  Free(std::move(show));
}

// Both forms must give the same slide. With number 3 the file goes straight from the number to the
// root. The file in "scenes.old" has no dot in its own name, so the folder's dot leads to the
// older form.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneLoaderGood,
    ::testing::Values(
        GoodCase{"current_v2", "a.zeq", CurrentForm(2, Root(Slide("Slide 0")))},
        GoodCase{"current_v1", "a.zeq", CurrentForm(1, Root(Slide("Slide 0")))},
        GoodCase{"current_v0", "a.zeq", CurrentForm(0, Root(Slide("Slide 0")))},
        GoodCase{"capital_extension", "A.ZEQ", CurrentForm(2, Root(Slide("Slide 0")))},
        GoodCase{"number_above_2_no_info", "a.zeq",
                 Cat({W("ZEQ v 2.0.0"), I32(3), Root(Slide("Slide 0")), Manager()})},
        GoodCase{"older_header_in_zeq", "a.zeq",
                 Cat({W("JOV v 4.0.0"), ProjectInfo(0), Root(Slide("Slide 0")), Manager()})},
        GoodCase{"older_form", "scene.jov", OlderForm(Root(Slide("Slide 0")))},
        GoodCase{"dot_only_in_folder", "scenes.old/scene", OlderForm(Root(Slide("Slide 0")))}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  const char* file;
  Bytes bytes;
  // A part of the expected error text, not the whole message.
  const char* error;
};

class SceneLoaderBad : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneLoaderBad, RefusesWithVQErrorAndRestoresTheSlot) {
  const BadCase& c = GetParam();
  const std::string error = ErrorOf(Write(c.file, c.bytes));
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// Keeps the first keep bytes; keep must not exceed the size.
Bytes Truncated(Bytes b, size_t keep) {
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(keep), b.end());
  return b;
}

const Bytes kGood = CurrentForm(2, Root(Slide("Slide 0")));
// An empty root leaves the head and the manager, so taking off the manager's size gives the offset
// at which the root begins.
const size_t kRootAt = CurrentForm(2, {}).size() - Manager().size();

// The root opens with an 18-character class name, 4 + 36 = 40 bytes, so kRootAt + 40 ends the file
// just before the root's version. Cutting 3 bytes off the end leaves one byte of the manager's
// last value. The first case uses the good bytes unchanged; its path alone makes them wrong.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneLoaderBad,
    ::testing::Values(
        BadCase{"zeq_header_in_older_form", "scenes.old/scene", kGood,
                "Outdated file format."},
        BadCase{"truncated_in_root", "a.zeq", Truncated(kGood, kRootAt + 40), "offset"},
        BadCase{"truncated_in_manager", "a.zeq", Truncated(kGood, kGood.size() - 3), "offset"},
        BadCase{"empty_file", "a.zeq", {}, "offset 0"},
        BadCase{"unknown_slide_class", "a.zeq",
                CurrentForm(2, Root(Cat({Head("VQ_BogusSlide", 6), I32(0)}))), "VQ_BogusSlide"},
        BadCase{"unknown_light_class", "a.zeq",
                CurrentForm(2, Root(Slide("Slide 0", I32(0), "VQ_BogusLight"))), "VQ_BogusLight"},
        BadCase{"unknown_object_class", "a.zeq",
                CurrentForm(2, Root(Slide("Slide 0", Cat({I32(1), Head("VQ_BogusThing", 1)})))),
                "VQ_BogusThing"},
        BadCase{"no_slides", "a.zeq", CurrentForm(2, Root({}, 0)), "no slides"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, MissingFileThrowsTheNumberAndLeavesTheSlot) {
  // A file that cannot be opened is reported as a plain unsigned number, not as a VQ_Error, so
  // callers have to catch both kinds.
  try {
    LoadSceneFile(dir_ / "missing.zeq");
    FAIL() << "loaded a missing file";
  } catch (unsigned int code) {
    EXPECT_EQ(code, 0x8200000Bu);
  }
  EXPECT_EQ(CurrentDocResManagerSlot(), &previous_);
}

TEST_F(SceneLoaderTest, ObjectsAreReadWithTheNewManagerCurrent) {
  // The field is static, so a value from an earlier test has to be cleared first.
  ProbeObject::seen = nullptr;
  const Bytes probe = Cat({I32(1), Head("TestProbeObject", 1)});
  auto show = Load(Write("a.zeq", CurrentForm(2, Root(Slide("Slide 0", probe)))));
  EXPECT_EQ(ProbeObject::seen, loaded_);
  EXPECT_EQ(show->slides[0]->objects.size(), 1u);
  Free(std::move(show));
}

TEST_F(SceneLoaderTest, FailureAfterObjectsWereReadFreesThemUnderTheNewManager) {
  // An object is read, then the file ends inside the slide: everything read so far is freed
  // (ASan checks for leaks and use after free) and the old manager is current again.
  const Bytes bytes = CurrentForm(2, Root(Slide("Slide 0", Cat({I32(1),
      Head("TestProbeObject", 1)}))));
  // Behind the object come the slide's sound count, one more count of the root and the manager.
  // Taking off the manager and 6 bytes removes the root's count and half of the sound count, so
  // the file ends after the probe was read but before the slide is complete.
  const std::string error = ErrorOf(Write("a.zeq", Truncated(bytes, bytes.size() - Manager().size() - 6)));
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
}

TEST_F(SceneLoaderTest, BuiltInSceneFromBytesIgnoresItsHeader) {
  // This header matches neither form, and no number or project information follows it: the root
  // comes directly after the text.
  const Bytes bytes = Cat({W("anything"), Root(Slide("Slide 0")), Manager()});
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneBytes(std::as_bytes(std::span(bytes))));
  loaded_ = CurrentDocResManagerSlot();
  EXPECT_NE(loaded_, &previous_);
  EXPECT_EQ(show->slides.size(), 1u);
  Free(std::move(show));
  // Empty input throws a number, like a missing file, and not a VQ_Error.
  EXPECT_THROW(LoadSceneBytes({}), unsigned int);
}

}  // namespace

namespace {

TEST_F(SceneLoaderTest, BuiltInSceneLoadsFromTheProgramsOwnResources) {
  // The fixture registers the slide classes and the probe; the built-in scene also has objects of
  // its own, whose classes must be known before the load.
  RegisterAllSceneClasses();  // its turning circle and its text
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneResource(kBuiltInSceneId));
  loaded_ = CurrentDocResManagerSlot();
  EXPECT_NE(loaded_, &previous_);  // the manager already there was not deleted either
  ASSERT_EQ(show->slides.size(), 1u);
  // A reference into the show, so it may be used only until Free.
  const VQ_SlideContainer& slide = *show->slides[0];
  EXPECT_EQ(slide.name.value, u"Slide 0");
  EXPECT_FLOAT_EQ(slide.fadeIn.value, 1.0f);
  EXPECT_FLOAT_EQ(slide.fadeOut.value, 1.0f);
  EXPECT_FLOAT_EQ(slide.showTime.value, 10.0f);
  EXPECT_EQ(slide.mode.value, 0);
  ASSERT_TRUE(slide.GetContent());
  EXPECT_FALSE(slide.GetContent()->imageLink.IsLibraryLink());  // its own black picture
  ASSERT_EQ(slide.objects.size(), 2u);
  EXPECT_EQ(slide.objects.front()->name, u"loading-circle.png");
  EXPECT_NE(dynamic_cast<ZQK_StaticObject*>(slide.objects.front()), nullptr);
  EXPECT_NE(dynamic_cast<VQ_StaticText*>(slide.objects.back()), nullptr);
  Free(std::move(show));
}

TEST_F(SceneLoaderTest, MissingResourceThrowsTheNumber) {
  // No resource has this number. The load must fail without touching the slot.
  EXPECT_THROW(LoadSceneResource(4321), unsigned int);
  EXPECT_EQ(CurrentDocResManagerSlot(), &previous_);
}

}  // namespace
