// The quad operations of VQ_TexQuad (the record itself lives with the document's scene frame).
#include "scene/resources/VQ_TexQuad.h"

#include "scene/resources/TextureUtilities.h"

namespace {

void SetCorners(VQ_TexQuad& q, float x0, float y0, float w, float h) {
  q = VQ_TexQuad();
  q.corners[0].x = x0;
  q.corners[0].y = y0 + h;
  q.corners[1].x = x0;
  q.corners[1].y = y0;
  q.corners[2].x = x0 + w;
  q.corners[2].y = y0 + h;
  q.corners[3].x = x0 + w;
  q.corners[3].y = y0;
}

}  // namespace

VQ_TexQuad& VQ_TexQuad::FromBackBuffer() {
  const gfx::SurfaceDesc desc = GetBackBufferDesc();
  SetCorners(*this, 0.0f, 0.0f, static_cast<float>(desc.width), static_cast<float>(desc.height));
  return *this;
}

VQ_TexQuad& VQ_TexQuad::AspectFit(const VQ_TextureInfo& image, int w, int h) {
  if (image.width == 0 || image.height == 0 || w <= 0 || h <= 0) {
    SetCorners(*this, 0.0f, 0.0f, 0.0f, 0.0f);  // nothing to fit: an empty quad
    return *this;
  }
  const float a = static_cast<float>(image.height) / static_cast<float>(image.width);
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (a > fh / fw) {
    SetCorners(*this, (fw - fh / a) / 2.0f, 0.0f, fh / a, fh);
  } else {
    SetCorners(*this, 0.0f, (fh - fw * a) / 2.0f, fw, fw * a);
  }
  return *this;
}

VQ_TexQuad& VQ_TexQuad::ScaleToBackBuffer(int w, int h) {
  if (w <= 0 || h <= 0) return *this;
  const gfx::SurfaceDesc desc = GetBackBufferDesc();
  const float sx = static_cast<float>(desc.width) / static_cast<float>(w);
  const float sy = static_cast<float>(desc.height) / static_cast<float>(h);
  for (auto& c : corners) {
    c.x *= sx;
    c.y *= sy;
  }
  return *this;
}
