// The point test of a rectangle parameter, which needs the render context's inverse transforms.
#include "host/render/ZQK_RenderContext.h"
#include "scene/params/GeometryParams.h"

bool MediaRectangle::Contains(float x, float y) const {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (context == nullptr || !context->HasView()) return false;
  const base::Vec4 target = base::Vec4Transform({x, y, 0.0f, 1.0f}, context->inverseView);
  const base::Vec4 scene = base::Vec4Transform(target, context->inverseWorld);
  return static_cast<float>(left.value) <= scene.x && scene.x <= static_cast<float>(right.value) &&
         static_cast<float>(top.value) <= scene.y && scene.y <= static_cast<float>(bottom.value);
}
