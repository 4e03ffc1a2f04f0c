// Program-wide objects every scene needs from the start: the calling thread's current render
// context and current document resource manager (each thread that reads or draws a scene sets
// its own), and the map from object id to the render object that carries it.
#pragma once

#include <map>

#include "base/Guid.h"

class ZQK_RenderContext;
class VQ_DocResManager;
class ZQK_RenderObj;

// The calling thread's slots; null until the thread sets them. They do not own what they
// point to.
ZQK_RenderContext*& CurrentRenderContextSlot();
VQ_DocResManager*& CurrentDocResManagerSlot();

// Object id -> render object.
using ZQK_ObjectIdMap = std::map<base::Guid, ZQK_RenderObj*>;

// The id map render objects enter themselves into. It is not locked: it belongs to the thread
// that builds and plays scenes; the render-object base decides how a scene's objects use it.
ZQK_ObjectIdMap& ObjectIdMap();
