// The interface of a frame's animation controller: the 3D mesh objects hang one on the frames
// they move, and the frame calls it instead of copying its local matrix when its world matrix is
// brought up to date. The frame that holds a controller owns it.
#pragma once

class VQ_Frame;

class VQ_AnimationBase {
 public:
  virtual ~VQ_AnimationBase() = default;
  // Computes `frame.world` for the current frame (starting from `frame.local`).
  virtual void Apply(VQ_Frame& frame) = 0;
};
