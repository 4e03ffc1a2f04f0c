// Transform nodes: every piece of geometry hangs under a frame, and the 3D mesh objects build
// frame hierarchies whose world matrices are updated from the root down once per frame.
#pragma once

#include <memory>
#include <vector>

#include "base/Math.h"
#include "scene/frames/VQ_AnimationBase.h"

// A bare node: the combined transform and the node's own one, both identity at first.
struct ZQK_Frame {
  base::Matrix world = base::Matrix::Identity();
  base::Matrix local = base::Matrix::Identity();
};

class VQ_Frame : public ZQK_Frame {
 public:
  VQ_Frame() = default;
  VQ_Frame(const VQ_Frame&) = delete;
  VQ_Frame& operator=(const VQ_Frame&) = delete;
  // Deletes the controller; the children belong to their owners and are not touched.
  ~VQ_Frame() = default;

  // world = the controller's result (or local when there is none), then world * parent when a
  // parent is given; then every child in list order with the new world matrix as its parent.
  void UpdateWorld(const base::Matrix* parent);

  // Appends a child (not owned). The list's maximum size raises std::length_error.
  void AddChild(VQ_Frame* child);

  float extra[4] = {};  // belongs to the frame's users
  std::unique_ptr<VQ_AnimationBase> controller;
  // While set, the frame's instance is drawn with counter-clockwise culling first.
  int cullFlag = 1;
  std::vector<VQ_Frame*> children;
};
