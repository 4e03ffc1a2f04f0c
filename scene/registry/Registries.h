// The five class-name registries, one per family. Each is built on first use (thread-safe),
// filled by the modules' registration functions at start-up and only read afterwards. The
// family base classes name their registry after these, e.g.
// `static ClassRegistry<IOF_Virtual_Reader>& VQ_ABObj_Constructor::Registry()` returns
// SceneObjectRegistry().
#pragma once

#include "scene/registry/IOF_Readers.h"

class ZQK_IOF_Item;
class VQ_2D_Light;
class VQ_SlideContainer;
class ZQK_Timing;

// Scene objects (the subclasses of VQ_ABObj_Constructor).
ClassRegistry<IOF_Virtual_Reader>& SceneObjectRegistry();
// Particle-tree nodes and particle geometries.
ClassRegistry<IOF_Virtual_ReaderII<ZQK_IOF_Item>>& ParticleTreeRegistry();
// 2D lights (the background layer of a slide).
ClassRegistry<IOF_Virtual_ReaderII<VQ_2D_Light>>& LightRegistry();
// Slides.
ClassRegistry<IOF_Virtual_ReaderII<VQ_SlideContainer>>& SlideRegistry();
// Timelines.
ClassRegistry<IOF_Virtual_ReaderII<ZQK_Timing>>& TimingRegistry();

// Registers the classes of the scene document module (slides, timelines, ...). Safe to call
// more than once and from several threads; the program and the tests call it before reading a
// scene.
void RegisterSceneClasses();
