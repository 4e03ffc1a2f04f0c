// Record routines of the parameter kinds that have a stored form of their own, and of GUIDs and
// parameter lists. Each takes the archive holder and returns it. Values read are stored straight
// into the members without telling anyone, except where a routine says that it sets them
// (store and notify with a null source when the value differs), which keeps scaled results up
// to date.
#pragma once

#include <vector>

#include "base/Guid.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/ColorParams.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/TimeParams.h"

// A GUID as a wide string in the 38-character braced form. Text that does not parse leaves the
// zero GUID (which owners treat as "no id yet").
VQ_Archive& WriteGuid(VQ_Archive& ar, const GUID& guid);
VQ_Archive& ReadGuid(VQ_Archive& ar, GUID& guid);

// int32 count, then that many int32 parameter values, each appended as a new parameter.
VQ_Archive& ReadIntParamVector(VQ_Archive& ar, std::vector<MediaParamT<int>>& list);
VQ_Archive& WriteIntParamVector(VQ_Archive& ar, const std::vector<MediaParamT<int>>& list);

// A new unsigned parameter holding the uint32 read.
MediaParamT<unsigned int> ReadUIntParam(VQ_Archive& ar);

// 12 floats: x, y, z of c0, then of c1, c2, c3 (stored).
VQ_Archive& ReadMediaQuad(VQ_Archive& ar, MediaQuad& quad);
VQ_Archive& WriteMediaQuad(VQ_Archive& ar, const MediaQuad& quad);

// Six int32: left, right, top, bottom, extra1, extra2 (stored).
VQ_Archive& ReadMediaRectangle(VQ_Archive& ar, MediaRectangle& rect);
VQ_Archive& WriteMediaRectangle(VQ_Archive& ar, const MediaRectangle& rect);

// uint32 hue, saturation, brightness, then the four floats of the colour (all stored).
VQ_Archive& ReadSmartColorHSB(VQ_Archive& ar, SmartColorHSB& color);
VQ_Archive& WriteSmartColorHSB(VQ_Archive& ar, const SmartColorHSB& color);

// int32 version (1; not kept), int32 count and that many uint32 colours (the list is emptied
// first), int32 mode, int32 random-phase flag (stored), uint32 opacity (set).
VQ_Archive& ReadColorList(VQ_Archive& ar, ZQK_ColorList& list);
VQ_Archive& WriteColorList(VQ_Archive& ar, const ZQK_ColorList& list);

// int32 colour (stored), uint32 transparency (set, so the alpha byte follows).
VQ_Archive& ReadColorAlpha(VQ_Archive& ar, ColorAlphaParam& color);
VQ_Archive& WriteColorAlpha(VQ_Archive& ar, const ColorAlphaParam& color);

// Four uint32: rise end, fall start, start level, end level (each set).
VQ_Archive& ReadTaperParams(VQ_Archive& ar, ZQK_TaperParams& taper);
VQ_Archive& WriteTaperParams(VQ_Archive& ar, const ZQK_TaperParams& taper);

// int32 flag (written; read and not kept), then seven uint32, p0 to p6 (each set).
VQ_Archive& ReadAgeEnvelopeParams(VQ_Archive& ar, ZQK_AgeEnvelopeParams& env);
VQ_Archive& WriteAgeEnvelopeParams(VQ_Archive& ar, const ZQK_AgeEnvelopeParams& env);
