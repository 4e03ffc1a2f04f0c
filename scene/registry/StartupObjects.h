// Program-wide objects every scene needs from the start: the calling thread's current render
// context and current document resource manager (each thread that reads or draws a scene sets
// its own). Object ids are kept per document, not here (scene/objects/VQ_DocumentContext.h).
#pragma once

class ZQK_RenderContext;
class VQ_DocResManager;

// The calling thread's slots; null until the thread sets them. They do not own what they
// point to.
ZQK_RenderContext*& CurrentRenderContextSlot();
VQ_DocResManager*& CurrentDocResManagerSlot();
