// Frames and their world matrices, font data, and the text settings block record.
#include <gtest/gtest.h>

#include <memory>

#include "scene/frames/FontData.h"
#include "scene/frames/VQ_Frame.h"
#include "scene/frames/VQ_StaticTextParams.h"
#include "scene/io/VQ_IOF_W.h"
#include "tests/timing/RecordBytes.h"

using base::Matrix;

namespace {

// A controller that puts the frame's local matrix times a fixed matrix into world.
class ScaleController : public VQ_AnimationBase {
 public:
  explicit ScaleController(int* deleted) : deleted_(deleted) {}
  ~ScaleController() override { ++*deleted_; }
  void Apply(VQ_Frame& frame) override {
    frame.world = frame.local * base::MatrixScaling(2, 2, 2);
  }

 private:
  int* deleted_;
};

TEST(Frame, NewFrameDefaults) {
  VQ_Frame frame;
  EXPECT_EQ(frame.world, Matrix::Identity());
  EXPECT_EQ(frame.local, Matrix::Identity());
  EXPECT_EQ(frame.cullFlag, 1);
  EXPECT_EQ(frame.extra[0], 0.0f);
  EXPECT_EQ(frame.controller, nullptr);
  frame.local = base::MatrixTranslation(1, 2, 3);
  frame.UpdateWorld(nullptr);  // no parent, no controller: world = local
  EXPECT_EQ(frame.world, frame.local);
}

TEST(Frame, WorldMatricesDownTheHierarchy) {
  int deleted = 0;
  {
    VQ_Frame root, child, grandchild;
    root.local = base::MatrixTranslation(10, 0, 0);
    child.local = base::MatrixTranslation(0, 5, 0);
    child.controller = std::make_unique<ScaleController>(&deleted);
    grandchild.local = base::MatrixTranslation(1, 0, 0);
    root.AddChild(&child);
    child.AddChild(&grandchild);
    const Matrix parent = base::MatrixTranslation(0, 0, 7);
    root.UpdateWorld(&parent);
    // Row vectors: a point goes through the frame's own matrix first, then its parents'.
    const base::Vec3 origin_in_grandchild =
        base::Vec3TransformCoord({0, 0, 0}, grandchild.world);
    // (1,0,0) -> child: +(0,5,0) then x2 -> (2,10,0) -> root: +(10,0,0) -> parent: +(0,0,7)
    EXPECT_FLOAT_EQ(origin_in_grandchild.x, 12.0f);
    EXPECT_FLOAT_EQ(origin_in_grandchild.y, 10.0f);
    EXPECT_FLOAT_EQ(origin_in_grandchild.z, 7.0f);
  }
  EXPECT_EQ(deleted, 1);  // the frame owned its controller; the children were not deleted
}

TEST(FontData, DefaultsAndEquality) {
  FontData font;
  EXPECT_EQ(font.size, 32);
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.italic, 0);
  EXPECT_EQ(font.face, u"Arial");
  FontData other = font;
  EXPECT_EQ(font, other);
  other.face = u"arial";
  EXPECT_NE(font, other);
}

TEST(TextParams, ReadStraightIntoTheParametersAndWriteBack) {
  RecordBytes b;
  b.WS(u"Hello").WS(u"Tahoma");
  b.U32(0xFFFFFFF0u).I32(-2).I32(3).I32(4).I32(-5).I32(6).I32(7).I32(8);
  b.U32(9).U32(10).I32(-11).I32(12).U32(13);
  MemoryArchive in(b);
  VQ_StaticTextParams block;
  ReadTextParams(in.Ar(), block);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(block.text.value, u"Hello");
  EXPECT_EQ(block.face.value, u"Tahoma");
  EXPECT_EQ(block.u0.value, 0xFFFFFFF0u);
  EXPECT_EQ(block.s1.value, -2);
  EXPECT_EQ(block.s4.value, -5);
  EXPECT_EQ(block.s10.value, -11);
  EXPECT_EQ(block.u12.value, 13u);
  EXPECT_EQ(block.text.undo.current, u"");  // stored without telling anyone
  VQ_Archive out(new VQ_IOF_W());
  WriteTextParams(out, block);
  EXPECT_EQ(static_cast<VQ_IOF_W*>(out.Get())->Bytes(), b.Bytes());
}

}  // namespace
