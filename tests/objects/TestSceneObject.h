// A scene object that exists only in the tests: its record is nothing but the base records, so
// the scene-object base can be read through the registry before any real class exists. Its
// render object records the local times it is updated with.
#pragma once

#include <vector>

#include "scene/objects/VQ_ABObj.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/registry/Registries.h"

class TestRenderObj;

class TestObj : public VQ_ABObj_Constructor {
 public:
  static constexpr char16_t kName[] = u"TestObj";

  TestObj() = default;
  TestObj(const TestObj&) = default;

  bool Read(VQ_Archive& ar, int32_t /*version*/) {
    zqk_string base_name;
    int32_t base_version = 0;
    ar->ReadRecordHead(base_name, base_version);
    return VQ_ABObj_Constructor::Read(ar, base_version);
  }
  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(kName, 1);
    return WriteABObjConstructor(ar, *this);
  }
  void Reset() override { ++resets; }
  ZQK_RenderObj* CreateRenderObject() override;

  int resets = 0;
};

class TestRenderObj : public VQ_ABObj {
 public:
  explicit TestRenderObj(TestObj* clone) : VQ_ABObj(clone) {}
  void Draw(VQ_2D_Light*) override { ++draws; }
  void Update(double local_time) override { updates.push_back(local_time); }

  TestObj* Object() const { return static_cast<TestObj*>(SceneObject()); }

  int draws = 0;
  std::vector<double> updates;
};

inline ZQK_RenderObj* TestObj::CreateRenderObject() { return new TestRenderObj(new TestObj(*this)); }

inline void RegisterTestObj() { RegisterClass<TestObj>(SceneObjectRegistry(), TestObj::kName); }
