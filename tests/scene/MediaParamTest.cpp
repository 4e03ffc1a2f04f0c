// The notification protocol, the equality rules, undo history and the control kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Math.h"
#include "scene/params/MediaControls.h"
#include "scene/params/MediaParam.h"

namespace {

using Log = std::vector<std::string>;

// A control that writes its name (and whether a source came with the change) to a log.
template <class P = MediaParamT<int>>
class Probe : public MediaControlT<P> {
 public:
  Probe(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnChange(MediaControl* source) override {
    log_->push_back(source == nullptr ? name_ : name_ + "<-src");
  }

 private:
  Log* log_;
  std::string name_;
};

TEST(MediaParam, NotifiesInAttachOrderSkippingTheSource) {
  Log log;
  MediaParamT<int> p(1);
  Probe<> a(&log, "a"), b(&log, "b"), c(&log, "c");
  a.Attach(&p);
  b.Attach(&p);
  c.Attach(&p);
  EXPECT_EQ(log, (Log{"a", "b", "c"}));  // each is called once at once when attached
  ASSERT_EQ(p.controls.size(), 4u);
  EXPECT_EQ(p.controls[0], &p.undo);  // the undo recorder is always first
  log.clear();

  EXPECT_TRUE(p.SetValue(7, &b));
  EXPECT_EQ(log, (Log{"a<-src", "c<-src"}));
  EXPECT_EQ(p.undo.current, 7);

  log.clear();
  EXPECT_FALSE(p.SetValue(7, nullptr));  // an equal value is dropped entirely
  EXPECT_TRUE(log.empty());

  p.NotifyAll(nullptr);
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
}

TEST(MediaParam, EqualityRulesDecideWhetherObserversHear) {
  Log log;
  {
    MediaParamT<float> f(std::numeric_limits<float>::quiet_NaN());
    Probe<MediaParamT<float>> probe(&log, "nan");
    probe.Attach(&f);
    log.clear();
    f.SetValue(std::numeric_limits<float>::quiet_NaN());  // NaN never equals: always told
    f.SetValue(-0.0f);
    f.SetValue(0.0f);  // -0 == 0: dropped
    EXPECT_EQ(log, (Log{"nan", "nan"}));
  }
  {
    log.clear();
    MediaParamT<base::Vec3> v(base::Vec3{1, 2, 3});
    Probe<MediaParamT<base::Vec3>> probe(&log, "vec");
    probe.Attach(&v);
    log.clear();
    v.SetValue({1, 2, 3});
    v.SetValue({1, 2, 3.5f});
    EXPECT_EQ(log, (Log{"vec"}));
  }
  {
    log.clear();
    MediaParamT<std::u16string> s(u"abc");
    Probe<MediaParamT<std::u16string>> probe(&log, "str");
    probe.Attach(&s);
    log.clear();
    s.SetValue(u"abc");
    s.SetValue(std::u16string(u"abc\0", 4));  // same prefix, longer: differs
    EXPECT_EQ(log, (Log{"str"}));
  }
  {
    log.clear();
    MediaParamT<std::vector<uint32_t>> l(std::vector<uint32_t>{1, 2});
    Probe<MediaParamT<std::vector<uint32_t>>> probe(&log, "vector");
    probe.Attach(&l);
    log.clear();
    l.SetValue({1, 2});
    l.SetValue({1, 2, 0});
    l.SetValue({1, 3, 0});
    EXPECT_EQ(log, (Log{"vector", "vector"}));
  }
}

TEST(MediaParam, CopyKeepsValueButNoControls) {
  Log log;
  MediaParamT<int> p(5);
  Probe<> a(&log, "a"), b(&log, "b"), c(&log, "c");
  a.Attach(&p);
  b.Attach(&p);
  c.Attach(&p);
  MediaParamT<int> copy(p);
  EXPECT_EQ(copy.value, 5);
  ASSERT_EQ(copy.controls.size(), 1u);
  EXPECT_EQ(copy.controls[0], &copy.undo);
  EXPECT_EQ(copy.undo.current, 5);
  EXPECT_EQ(copy.undo.param, &copy);
  log.clear();
  copy.SetValue(6);
  EXPECT_TRUE(log.empty());
}

TEST(MediaParam, AssignmentTellsOnlyTheUndoRecorder) {
  Log log;
  MediaParamT<int> p(1);
  Probe<> a(&log, "a");
  a.Attach(&p);
  log.clear();
  p = 9;
  EXPECT_EQ(p.value, 9);
  EXPECT_EQ(p.undo.current, 9);
  EXPECT_TRUE(log.empty());
  MediaParamT<int> other(4);
  p = other;
  EXPECT_EQ(p.undo.current, 4);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(p.controls.size(), 2u);  // assignment does not copy the other's list either
}

TEST(MediaParam, WhicheverGoesFirstDisconnectsThePair) {
  Log log;
  auto control = std::make_unique<Probe<>>(&log, "a");
  {
    MediaParamT<int> p;
    control->Attach(&p);
    EXPECT_EQ(control->param, &p);
  }
  EXPECT_EQ(control->param, nullptr);
  control.reset();  // must not touch the destroyed parameter (ASan would see it)

  MediaParamT<int> p;
  {
    Probe<> short_lived(&log, "b");
    short_lived.Attach(&p);
    EXPECT_EQ(p.controls.size(), 2u);
  }
  ASSERT_EQ(p.controls.size(), 1u);
  EXPECT_EQ(p.controls[0], &p.undo);
}

TEST(MediaParam, AttachingElsewhereLeavesTheFirstParameter) {
  Log log;
  MediaParamT<int> first(1), second(2);
  Probe<> a(&log, "a");
  a.Attach(&first);
  a.Attach(&second);
  EXPECT_EQ(first.controls.size(), 1u);
  EXPECT_EQ(second.controls.size(), 2u);
  log.clear();
  first.SetValue(10);
  EXPECT_TRUE(log.empty());
  second.SetValue(20);
  EXPECT_EQ(log, (Log{"a"}));
}

TEST(MediaParam, DetachRemovesEveryOccurrence) {
  Log log;
  MediaParamT<int> p;
  Probe<> a(&log, "a");
  p.AppendControl(&a);
  p.AppendControl(&a);
  p.Detach(&a);
  EXPECT_EQ(p.controls.size(), 1u);
}

TEST(MediaParam, MediaFloatCommandsStepByOne) {
  Log log;
  ZQK_MediaFloat f;
  Probe<MediaParamT<float>> probe(&log, "f");
  probe.Attach(&f);
  log.clear();
  f.OnCommand(0, nullptr);
  EXPECT_EQ(f.value, 1.0f);
  f.OnCommand(1, nullptr);
  f.OnCommand(1, nullptr);
  EXPECT_EQ(f.value, -1.0f);
  f.OnCommand(7, nullptr);  // unknown codes do nothing
  EXPECT_EQ(log.size(), 3u);
  log.clear();
  f.value = 1e8f;  // 1e8 + 1 rounds back to 1e8: no change, nobody told
  f.OnCommand(0, nullptr);
  EXPECT_EQ(f.value, 1e8f);
  EXPECT_TRUE(log.empty());
}

// An editor-style manager: every change it is told of becomes a step.
class PushingManager : public UndoManager {
 public:
  void RecordChange(UndoCtrl* recorder, MediaControl*) override {
    ++calls;
    recorder->PushHistory();
  }
  int calls = 0;
};

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUndoManager(&manager_); }
  void TearDown() override { SetUndoManager(nullptr); }
  PushingManager manager_;
  Log log_;
  Probe<> editor_{&log_, "editor"};
};

TEST_F(UndoTest, UndoAndRedoExchangeWithTheHistory) {
  MediaParamT<int> p(1);  // A = 1
  editor_.Attach(&p);
  Probe<> other(&log_, "other");
  other.Attach(&p);
  log_.clear();

  p.SetValue(2, &editor_);  // B = 2 by an editor control: A is pushed
  ASSERT_EQ(p.undo.history.size(), 1u);
  EXPECT_EQ(p.undo.history.front(), 1);
  EXPECT_EQ(p.undo.current, 2);
  EXPECT_EQ(manager_.calls, 1);

  log_.clear();
  p.undo.Undo();
  EXPECT_EQ(p.value, 1);
  EXPECT_EQ(p.undo.history.front(), 2);
  EXPECT_EQ(p.undo.cursor, p.undo.history.end());
  EXPECT_EQ(log_, (Log{"editor<-src", "other<-src"}));  // everyone but the recorder
  EXPECT_EQ(manager_.calls, 1);  // the recorder is the source: it records nothing

  p.undo.Redo();
  EXPECT_EQ(p.value, 2);
  EXPECT_EQ(p.undo.history.front(), 1);

  p.undo.Undo();
  p.SetValue(3, &editor_);  // a change after an undo drops the undone step
  ASSERT_EQ(p.undo.history.size(), 1u);
  EXPECT_EQ(p.undo.history.front(), 1);
  p.undo.Redo();  // nothing in front of the cursor
  EXPECT_EQ(p.value, 3);
}

TEST_F(UndoTest, HistoryKeepsTheNewestTwenty) {
  MediaParamT<int> p(0);
  editor_.Attach(&p);
  for (int i = 1; i <= 21; ++i) p.SetValue(i, &editor_);  // pushes 0 .. 20
  ASSERT_EQ(p.undo.history.size(), 20u);
  EXPECT_EQ(p.undo.history.front(), 20);
  EXPECT_EQ(p.undo.history.back(), 1);  // 0 was dropped
  for (int i = 0; i < 25; ++i) p.undo.Undo();
  EXPECT_EQ(p.value, 1);  // the oldest step that was kept
}

TEST_F(UndoTest, NullSourceAndSkippingControlsRecordNothing) {
  MediaParamT<int> p(0);
  p.SetValue(1, nullptr);
  EXPECT_EQ(manager_.calls, 0);
  EXPECT_EQ(p.undo.current, 1);

  class Skipper : public MediaControlT<MediaParamT<int>> {
    bool SkipsUndo() const override { return true; }
  } skipper;
  skipper.Attach(&p);
  p.SetValue(2, &skipper);
  EXPECT_EQ(manager_.calls, 0);
  EXPECT_EQ(p.undo.current, 2);
}

TEST(Undo, WithoutManagerASourcedChangeOnlyFollowsTheValue) {
  ASSERT_EQ(GetUndoManager(), nullptr);
  Log log;
  MediaParamT<int> p(0);
  Probe<> editor(&log, "editor");
  editor.Attach(&p);
  p.SetValue(5, &editor);
  EXPECT_EQ(p.undo.current, 5);
  EXPECT_TRUE(p.undo.history.empty());
  p.undo.Undo();  // empty history: nothing exchanged, the value already matches
  EXPECT_EQ(p.value, 5);
  p.value = 8;  // stored behind the recorder's back: Undo brings it back to `current`
  p.undo.Undo();
  EXPECT_EQ(p.value, 5);
}

// ---- callback, function and scaling controls ----

struct Owner {
  static void Changed(Owner* self) { ++self->callbacks; }
  void Take(unsigned int v) { taken.push_back(v); }
  virtual ~Owner() { ++*destroyed; }
  int callbacks = 0;
  std::vector<unsigned int> taken;
  int* destroyed = nullptr;
};

TEST(Controls, CallbackRunsOnChangesNotOnConstruction) {
  int destroyed = 0;
  Owner owner;
  owner.destroyed = &destroyed;
  MediaParamT<int> p;
  SmartCalbackCtrl<Owner> ctrl(&Owner::Changed, &owner, &p);
  EXPECT_EQ(owner.callbacks, 0);
  p.SetValue(3);
  EXPECT_EQ(owner.callbacks, 1);
  p.SetValue(3);
  EXPECT_EQ(owner.callbacks, 1);
}

TEST(Controls, CallbackForgetsAParameterDestroyedFirst) {
  int destroyed = 0;
  Owner owner;
  owner.destroyed = &destroyed;
  auto p = std::make_unique<MediaParamT<int>>();
  auto ctrl = std::make_unique<SmartCalbackCtrl<Owner>>(&Owner::Changed, &owner, p.get());
  p.reset();
  EXPECT_EQ(ctrl->param, nullptr);
  ctrl.reset();
}

TEST(Controls, HolderBindsAndDeletesItsControls) {
  int destroyed = 0;
  MediaParamT<unsigned int> p(4);
  {
    Owner owner;
    owner.destroyed = &destroyed;
    MediaCtrlHolder<Owner> holder(&owner, false);
    holder.BindFunLight(&Owner::Take, &p);
    EXPECT_EQ(owner.taken, (std::vector<unsigned int>{4}));  // called at once when bound
    holder.BindCallback(&Owner::Changed, &p);
    EXPECT_EQ(owner.callbacks, 0);
    p.SetValue(6);
    EXPECT_EQ(owner.taken, (std::vector<unsigned int>{4, 6}));
    EXPECT_EQ(owner.callbacks, 1);
    EXPECT_EQ(p.controls.size(), 3u);
  }
  EXPECT_EQ(p.controls.size(), 1u);  // both controls left the parameter
  EXPECT_EQ(destroyed, 1);           // the stack owner only, not deleted by the holder

  destroyed = 0;
  {
    auto* owner = new Owner;
    owner->destroyed = &destroyed;
    MediaCtrlHolder<Owner> holder(owner, true);
    holder.BindFunLight(&Owner::Take, &p);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(p.controls.size(), 1u);
}

TEST(Controls, ScaledValuesTable) {
  struct Case {
    unsigned int value;
    float scale, offset;
    float as_float;
    int as_byte;
  } cases[] = {
      {0, -2.55f, 255.0f, 255.0f, 255},
      {100, -2.55f, 255.0f, 0.0f, 0},
      {50, 0.01f, 0.0f, 0.5f, 0},
      {30, -0.01f, 1.0f, 0.7f, 0},
      {101, -2.55f, 255.0f, -2.55f, 254},  // -2.55 truncates to -2, whose low byte is 254
      {300, 1.0f, 0.0f, 300.0f, 44},       // 300 keeps its low byte
      {7, 1.0f, 0.5f, 7.5f, 7},
  };
  for (const Case& c : cases) {
    UINTSclaleTo<float> f;
    f.SetScale(c.scale, c.offset);
    f.SetValue(c.value);
    EXPECT_NEAR(f.result, c.as_float, 1e-4f) << c.value;
    UINTSclaleTo<uint8_t> b;
    b.SetScale(c.scale, c.offset);
    b.SetValue(c.value);
    EXPECT_EQ(b.result, c.as_byte) << c.value;
  }
}

TEST(Controls, ScaledValueFollowsEveryNotifiedChange) {
  Log log;
  UINTSclaleTo<float> s;
  s.SetScale(0.01f, 0.0f);
  ASSERT_EQ(s.controls.size(), 2u);  // its undo recorder, then itself
  EXPECT_EQ(s.controls[1], static_cast<MediaControl*>(&s));

  // A later observer already sees the new result.
  struct Reader : MediaControlT<MediaParamT<unsigned int>> {
    void OnChange(MediaControl*) override { seen = scaled->result; }
    UINTSclaleTo<float>* scaled = nullptr;
    float seen = -1;
  } reader;
  reader.scaled = &s;
  reader.Attach(&s);
  s.SetValue(50);
  EXPECT_FLOAT_EQ(reader.seen, 0.5f);

  s.value = 80;  // stored without notification: result unchanged
  EXPECT_FLOAT_EQ(s.result, 0.5f);

  UINTSclaleTo<float> copy(s);  // copies value, scale and offset, recomputes
  EXPECT_FLOAT_EQ(copy.result, 0.8f);
  EXPECT_EQ(copy.controls.size(), 2u);

  UINTSclaleTo<float> target;
  reader.scaled = &target;
  reader.Attach(&target);
  reader.seen = -1;
  target = copy;  // assignment notifies every observer
  EXPECT_FLOAT_EQ(target.result, 0.8f);
  EXPECT_FLOAT_EQ(reader.seen, 0.8f);
  EXPECT_EQ(target.undo.current, 80u);
}

TEST(Controls, ScaledByteOfAHugeFloatIsDefined) {
  UINTSclaleTo<uint8_t> b;
  b.SetScale(3e30f, 0.0f);
  b.SetValue(4000000000u);  // far outside any integer: 0 instead of an undefined conversion
  EXPECT_EQ(b.result, 0);
}

}  // namespace
