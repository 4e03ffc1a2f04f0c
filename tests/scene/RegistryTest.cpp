// Class-name registries: exact look-up, what an unknown name consumes, single registration and
// creation without reading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scene/io/VQ_IOF_W.h"
#include "scene/registry/Registries.h"
#include "scene/registry/StartupObjects.h"
#include "tests/scene/ArchiveFixture.h"

#include <thread>

namespace {

using fixture::Reader;
using fixture::Source;

struct Shape {
  virtual ~Shape() = default;
  int32_t version_read = -1;
  int32_t field = 0;
};

struct Circle : Shape {
  bool Read(VQ_Archive& ar, int32_t version) {
    version_read = version;
    ar->Read(field);
    return true;
  }
};

struct Square : Shape {
  int32_t side = 3;  // a default the reader keeps unless it reads one
  bool Read(VQ_Archive& ar, int32_t version) {
    version_read = version;
    if (version >= 2) ar->Read(side);
    return true;
  }
};

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClass<Circle, Shape>(shapes_, u"Circle");
    RegisterClass<Square, Shape>(shapes_, u"Square");
  }
  ClassRegistry<IOF_Virtual_ReaderII<Shape>> shapes_;
};

TEST_F(Registry, ReadsTheRegisteredClassWithTheStoredVersion) {
  VQ_IOF_W w;
  w.WriteRecordHead(u"Square", 2);
  w.Write(int32_t{9});
  w.WriteRecordHead(u"Circle", 1);
  w.Write(int32_t{4});
  Reader r(Source::Memory, w.Bytes());
  std::unique_ptr<Shape> a(ReadByName(shapes_, r.ar()));
  std::unique_ptr<Shape> b(ReadByName(shapes_, r.ar()));
  ASSERT_NE(dynamic_cast<Square*>(a.get()), nullptr);
  EXPECT_EQ(static_cast<Square*>(a.get())->side, 9);
  EXPECT_EQ(a->version_read, 2);
  ASSERT_NE(dynamic_cast<Circle*>(b.get()), nullptr);
  EXPECT_EQ(b->field, 4);
}

// Unknown names (including a case variant) give null after exactly the name and the version.
TEST_F(Registry, UnknownNamesYieldNullAfterTheHeadAlone) {
  for (const char16_t* name : {u"circle", u"Triangle", u"Circle "}) {
    VQ_IOF_W w;
    w.WriteRecordHead(name, 1);
    w.Write(int32_t{77});
    Reader r(Source::Memory, w.Bytes());
    EXPECT_EQ(ReadByName(shapes_, r.ar()), nullptr) << base::ToUtf8(name);
    EXPECT_EQ(r.buffer().BytesLeft(), 4u);
  }
}

TEST_F(Registry, KnownByNameRejectsAnUnknownClassWithItsOffset) {
  VQ_IOF_W w;
  w.Write(int32_t{0});
  w.WriteRecordHead(u"Hexagon", 3);
  Reader r(Source::Memory, w.Bytes());
  int32_t skip;
  r.ar()->Read(skip);
  EXPECT_EQ(fixture::ErrorOf([&] { ReadKnownByName(shapes_, r.ar(), "shape"); }),
            "shape record at offset 4: unknown class name \"Hexagon\" (version 3)");
}

TEST_F(Registry, RegisteringTwiceLeavesOneEntry) {
  auto* reader = shapes_.Find(u"Circle");
  RegisterClass<Circle, Shape>(shapes_, u"Circle");
  EXPECT_EQ(shapes_.Size(), 2u);
  EXPECT_EQ(shapes_.Find(u"Circle"), reader);
}

TEST_F(Registry, CreateMakesADefaultObjectWithoutReading) {
  std::unique_ptr<Shape> s(CreateByName(shapes_, zqk_string(u"Square")));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<Square*>(s.get())->side, 3);
  EXPECT_EQ(s->version_read, -1);
  EXPECT_EQ(CreateByName(shapes_, zqk_string(u"Nope")), nullptr);
}

// A body reader that fails does not leak the half-read object (ASan checks the leak).
TEST_F(Registry, AFailingBodyReaderFreesItsObject) {
  VQ_IOF_W w;
  w.WriteRecordHead(u"Circle", 1);
  Reader r(Source::Memory, w.Bytes());
  EXPECT_THAT(fixture::ErrorOf([&] { delete ReadByName(shapes_, r.ar()); }),
              ::testing::HasSubstr("truncated"));
}

TEST(Registries, FamiliesAreDistinctAndRegistrationIsRepeatable) {
  RegisterSceneClasses();
  RegisterSceneClasses();
  EXPECT_NE(static_cast<void*>(&SlideRegistry()), static_cast<void*>(&TimingRegistry()));
  EXPECT_EQ(&SceneObjectRegistry(), &SceneObjectRegistry());
}

TEST(StartupObjects, SlotsBelongToTheirThread) {
  auto* marker = reinterpret_cast<VQ_DocResManager*>(0x10);
  CurrentDocResManagerSlot() = marker;
  VQ_DocResManager* seen_elsewhere = marker;
  std::thread([&] { seen_elsewhere = CurrentDocResManagerSlot(); }).join();
  EXPECT_EQ(seen_elsewhere, nullptr);
  EXPECT_EQ(CurrentDocResManagerSlot(), marker);
  CurrentDocResManagerSlot() = nullptr;
  EXPECT_EQ(CurrentRenderContextSlot(), nullptr);
}

}  // namespace
