// The plain description of a quad that every quad record is filled from: four vertices of
// position (x, y, z) and texture coordinates (u, v) in triangle-strip order, corner 0
// bottom-left, 1 top-left, 2 bottom-right, 3 top-right (screen y grows downwards).
//
// Only the record is defined here, because the document's scene frame holds one; the quad
// operations belong with the quad records of the render core.
#pragma once

struct VQ_TexQuadVertex {
  float x = 0.0f, y = 0.0f, z = 1.0f;
  float u = 0.0f, v = 0.0f;
};

struct VQ_TextureInfo;

struct VQ_TexQuad {
  // The operations below are defined with the quad records (host/render/VQ_TexQuad.cpp).
  // The default quad with corners (0, H), (0, 0), (W, H), (W, 0): back buffer 0 is W x H.
  VQ_TexQuad& FromBackBuffer();
  // The picture fitted into a w x h box, centred, aspect kept (height / width of the picture);
  // default texture coordinates. A picture or box of size 0 gives an empty quad at (0, 0).
  VQ_TexQuad& AspectFit(const VQ_TextureInfo& image, int w, int h);
  // Every x times W / w, every y times H / h (back buffer W x H); nothing for w or h below 1.
  VQ_TexQuad& ScaleToBackBuffer(int w, int h);

  // Every position (0, 0, 1); texture coordinates (0, 1), (0, 0), (1, 1), (1, 0).
  VQ_TexQuadVertex corners[4] = {
      {0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
  };
};
