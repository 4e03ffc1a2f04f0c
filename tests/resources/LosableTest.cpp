// The registry of device-dependent objects and the loss and reset protocol.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/ZQK_LosableObj.h"
#include "tests/resources/RecordBytes.h"

namespace {

// Records what it is told into a shared journal.
class Probe : public ZQK_LosableObj {
 public:
  Probe(std::string name, std::vector<std::string>* journal)
      : name_(std::move(name)), journal_(journal) {}
  void OnLostDevice() override { journal_->push_back(name_ + " lost"); }
  void OnResetDevice() override { journal_->push_back(name_ + " reset"); }

 private:
  std::string name_;
  std::vector<std::string>* journal_;
};

TEST(LosableKey, FreshKeysAreBracedIdsAndOrderLikeLinks) {
  const ZQK_LosableKey a, b;
  EXPECT_EQ(a.name.size(), 38u);
  EXPECT_EQ(a.name.front(), u'{');
  EXPECT_EQ(a.value, 0);
  EXPECT_NE(a.name, b.name);
  EXPECT_TRUE((ZQK_LosableKey(u"a", 5) < ZQK_LosableKey(u"b", 1)));
  EXPECT_TRUE((ZQK_LosableKey(u"a", -1) < ZQK_LosableKey(u"a", 0)));

  rec::Reader in(rec::Cat({rec::WS("{key}"), rec::I64(-7)}));
  ZQK_LosableKey read;
  ReadLosableKey(in.ar(), read);
  EXPECT_EQ(read, ZQK_LosableKey(u"{key}", -7));
}

TEST(Losable, JoinsTheThreadsManagerAndLeavesIt) {
  std::vector<std::string> journal;
  VQ_DocResManager manager;
  {
    ScopedCurrentDocResManager current(&manager);
    Probe probe("p", &journal);
    EXPECT_EQ(probe.Registry(), &manager);
    ASSERT_EQ(manager.losables.size(), 1u);
    EXPECT_EQ(manager.losables.begin()->first, probe.key);
    Probe copy(probe);  // a copy is another object with a key of its own
    EXPECT_NE(copy.key, probe.key);
    EXPECT_EQ(manager.losables.size(), 2u);
  }
  EXPECT_TRUE(manager.losables.empty());
}

TEST(Losable, WithoutManagerNothingRegisters) {
  std::vector<std::string> journal;
  VQ_DocResManager manager;
  auto probe = std::make_unique<Probe>("p", &journal);  // no manager is current
  EXPECT_EQ(probe->Registry(), nullptr);
  ScopedCurrentDocResManager current(&manager);
  probe.reset();  // destroyed with another manager current: that registry is untouched
  EXPECT_TRUE(manager.losables.empty());
}

TEST(Losable, LeavesTheManagerItJoinedWhateverIsCurrentLater) {
  std::vector<std::string> journal;
  VQ_DocResManager loading;
  std::unique_ptr<Probe> probe;
  std::thread loader([&] {
    ScopedCurrentDocResManager current(&loading);
    probe = std::make_unique<Probe>("p", &journal);
  });
  loader.join();
  EXPECT_EQ(loading.losables.size(), 1u);
  VQ_DocResManager other;
  ScopedCurrentDocResManager current(&other);
  probe.reset();  // on another thread, with another manager current
  EXPECT_TRUE(loading.losables.empty());
  EXPECT_TRUE(other.losables.empty());
}

TEST(Losable, SimulatedLossAndResetReachEveryObjectInKeyOrder) {
  std::vector<std::string> journal;
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  Probe a("a", &journal), b("b", &journal), c("c", &journal);
  std::vector<std::string> byKey;
  for (const auto& [key, object] : manager.losables) {
    byKey.push_back(object == &a ? "a" : object == &b ? "b" : "c");
  }
  manager.OnResetDevice();
  std::vector<std::string> expected;
  for (const auto& name : byKey) expected.push_back(name + " reset");
  EXPECT_EQ(journal, expected);
  journal.clear();
  manager.OnLostDevice();
  expected.clear();
  for (const auto& name : byKey) expected.push_back(name + " lost");
  EXPECT_EQ(journal, expected);
}

TEST(Losable, ManagerDestroyedFirstTellsOfLossAndLetsGo) {
  std::vector<std::string> journal;
  auto manager = std::make_unique<VQ_DocResManager>();
  std::unique_ptr<Probe> probe;
  {
    ScopedCurrentDocResManager current(manager.get());
    probe = std::make_unique<Probe>("p", &journal);
  }
  manager.reset();
  EXPECT_EQ(journal, (std::vector<std::string>{"p lost"}));
  EXPECT_EQ(probe->Registry(), nullptr);
  probe.reset();  // no dangling registry to touch (checked under the address sanitizer)
}

TEST(Losable, KeyAlreadyRegisteredKeepsTheFirstObject) {
  std::vector<std::string> journal;
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  Probe first("first", &journal);
  Probe second("second", &journal);
  manager.UpdateLosable(second.key, nullptr);
  EXPECT_EQ(second.Registry(), nullptr);
  second.key = first.key;
  manager.UpdateLosable(second.key, &second);  // an entry is already there: it stays
  ASSERT_EQ(manager.losables.size(), 1u);
  EXPECT_EQ(manager.losables.begin()->second, &first);
  EXPECT_EQ(second.Registry(), nullptr);
}

}  // namespace
