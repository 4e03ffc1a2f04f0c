// The part of every scene object that its render object works with: the visibility timing
// holder, the object id and whether the id is kept when the render object is built.
#pragma once

#include <cstdint>

#include "base/Guid.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/timing/ZQK_SmartTiming.h"

class ZQK_RenderObjData : public VQ_IOF_Item {
 public:
  ZQK_RenderObjData() = default;
  // Copies the timing (sharing its timelines), the id and keepId: a copy has its source's id.
  ZQK_RenderObjData(const ZQK_RenderObjData&) = default;
  ZQK_RenderObjData& operator=(const ZQK_RenderObjData&) = delete;
  ~ZQK_RenderObjData() override = default;

  // The "ZQK_RenderObjData" record, version 1: the id, then the timing holder's record.
  bool Write(VQ_Archive& ar) override;
  // Lets an object fit a newly chosen timeline to itself; nothing in the base.
  virtual bool AdjustTimeline(ZQK_Timing* timeline, int unused);
  // Restarts the object's run-time state when its slide starts again; nothing in the base.
  virtual void Reset() {}
  // Makes a free-standing render object from a clone of this object; nothing in the base.
  virtual void SpawnInstance() {}

  // The record's fields: the id as braced text, then the holder's record.
  bool WriteBase(VQ_Archive& ar);
  // Reads the id, the holder's class name and version (not compared) and the holder's body.
  bool ReadBase(VQ_Archive& ar);

  ZQK_SmartTiming timing;
  GUID guid;  // all zero until one is read or made
  // False marks an object that was never placed; its render object gives it a new id. Not
  // stored in any record.
  bool keepId = true;
};
