// Counted handles, COM-style holders and scoped owners: counts, release and the aliasing
// assignments (h = h->child) that must not touch freed memory.
#include <gtest/gtest.h>

#include "base/ScopedObject.h"
#include "base/SmartComPtr.h"
#include "base/VQ_SafePtr.h"

namespace {

int g_destroyed = 0;

struct Node {
  ~Node() { ++g_destroyed; }
  int value = 0;
  VQ_SafePtr<Node> child;
};

class SafePtr : public ::testing::Test {
 protected:
  void SetUp() override { g_destroyed = 0; }
};

TEST_F(SafePtr, ReleaseOnEmptyAndTwiceDoesNothing) {
  VQ_SafePtr<Node> empty;
  empty.Release();
  EXPECT_FALSE(empty.HasBlock());
  VQ_SafePtr<Node> h(new Node);
  h.Release();
  EXPECT_EQ(g_destroyed, 1);
  h.Release();
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_FALSE(h.HasBlock());
}

TEST_F(SafePtr, SelfAssignmentKeepsTheCount) {
  VQ_SafePtr<Node> h(new Node);
  VQ_SafePtr<Node>& alias = h;
  h = alias;
  EXPECT_EQ(h.UseCount(), 1);
  EXPECT_EQ(g_destroyed, 0);
}

TEST_F(SafePtr, NullBlockIsFreedWithoutDestroyingAnything) {
  VQ_SafePtr<Node> h(nullptr);
  EXPECT_TRUE(h.HasBlock());
  EXPECT_EQ(h.UseCount(), 1);
  EXPECT_EQ(h.Get(), nullptr);
  h.Release();
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_FALSE(h.HasBlock());
}

TEST_F(SafePtr, LastOfTwoHandlesDestroys) {
  VQ_SafePtr<Node> a(new Node);
  VQ_SafePtr<Node> b = a;
  EXPECT_EQ(a.UseCount(), 2);
  a.Release();
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(b.UseCount(), 1);
  b.Release();
  EXPECT_EQ(g_destroyed, 1);
}

// The handle holds the only reference to the parent, whose member is the source: the child
// must be taken before the parent goes (ASan reports the old order as use-after-free).
TEST_F(SafePtr, AssigningFromAMemberOfTheHeldObjectKeepsTheChild) {
  VQ_SafePtr<Node> h(new Node);
  h->child = VQ_SafePtr<Node>(new Node);
  h->child->value = 7;
  h = h->child;
  EXPECT_EQ(g_destroyed, 1);  // the parent
  ASSERT_NE(h.Get(), nullptr);
  EXPECT_EQ(h->value, 7);
  EXPECT_EQ(h.UseCount(), 1);
}

struct PlainBase {  // no virtual destructor
  int tag = 0;
};
struct PlainDerived : PlainBase {
  ~PlainDerived() { ++g_destroyed; }
};

TEST_F(SafePtr, DestroysTheObjectAsTheTypeItWasMadeWith) {
  { VQ_SafePtr<PlainBase> h(new PlainDerived); }
  EXPECT_EQ(g_destroyed, 1);
}

struct Counted {
  int refs = 1;
  int released = 0;
  void AddRef() { ++refs; }
  void Release() {
    ++released;
    --refs;
  }
};

TEST(SmartComPtrTest, CopyAddsAReferenceAndDestructionReleases) {
  Counted obj;
  {
    SmartComPtr<Counted> a(&obj);  // adopts the creation reference
    EXPECT_EQ(obj.refs, 1);
    SmartComPtr<Counted> b = a;
    EXPECT_EQ(obj.refs, 2);
  }
  EXPECT_EQ(obj.refs, 0);
}

TEST(SmartComPtrTest, AssignmentReleasesTheOldAndSelfAssignmentNothing) {
  Counted x, y;
  SmartComPtr<Counted> a(&x);
  SmartComPtr<Counted> b(&y);
  a = b;
  EXPECT_EQ(x.refs, 0);
  EXPECT_EQ(y.refs, 2);
  SmartComPtr<Counted>& alias = a;
  a = alias;
  EXPECT_EQ(y.refs, 2);
  EXPECT_EQ(y.released, 0);
}

// A device object that holds another of its kind and frees itself on its last release.
struct Owner {
  explicit Owner(int id) : id(id) {}
  int id;
  int refs = 1;
  SmartComPtr<Owner> child;
  static inline int freed = 0;
  void AddRef() { ++refs; }
  void Release() {
    if (--refs == 0) {
      ++freed;
      delete this;
    }
  }
};

// h holds the last reference to the parent, whose member is the source of the assignment.
TEST(SmartComPtrTest, AssigningFromAHolderTheOldObjectOwnsIsSafe) {
  Owner::freed = 0;
  SmartComPtr<Owner> h(new Owner(1));
  h->child = SmartComPtr<Owner>(new Owner(2));
  h = h->child;
  EXPECT_EQ(Owner::freed, 1);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->id, 2);
  EXPECT_EQ(h->refs, 1);
}

struct Polymorphic {
  virtual ~Polymorphic() = default;
};
struct Root : Polymorphic {
  explicit Root(int* count) : count_(count) {}
  ~Root() override { ++*count_; }
  int* count_;
};

TEST(ScopedObjectTest, DeletesThroughTheVirtualDestructorAndMoves) {
  int destroyed = 0;
  {
    ScopedObject<Polymorphic> a(new Root(&destroyed));
    ScopedObject<Polymorphic> b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ScopedObjectTest, ResetToTheSameObjectKeepsItAndDetachGivesItUp) {
  int destroyed = 0;
  auto* root = new Root(&destroyed);
  ScopedObject<Polymorphic> a(root);
  a.Reset(root);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(a.Get(), root);
  a.Reset(new Root(&destroyed));
  EXPECT_EQ(destroyed, 1);
  delete a.Detach();
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(a);
}

}  // namespace
