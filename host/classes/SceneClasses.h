// Every module that defines scene classes registers them through one function, so that a
// program reading scenes knows every class no matter which libraries static linking kept. The
// player, zeqrender, zeqdump, scenebuild and the scene fuzzer call it before their first read.
#pragma once

// Registers the scene document's classes, the 2D lights, the sounds, the particle systems and
// the particle effects (a module with scene classes adds its line here). Safe to call more than
// once and from several threads.
void RegisterAllSceneClasses();
