/*
 * Brings the world matrices of a frame tree up to date depth first, so a parent's matrix is final
 * before its children multiply by it.
 */
#include "scene/frames/VQ_Frame.h"

#include <stdexcept>

void VQ_Frame::UpdateWorld(const base::Matrix* parent) {
  if (controller)
    controller->Apply(*this);
  else
    world = local;
  if (parent != nullptr) world = world * *parent;
  for (VQ_Frame* child : children)
    if (child != nullptr) child->UpdateWorld(&world);
}

void VQ_Frame::AddChild(VQ_Frame* child) {
  if (children.size() >= children.max_size()) throw std::length_error("VQ_Frame::AddChild");
  children.push_back(child);
}
