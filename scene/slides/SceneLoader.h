// The two entry points that turn stored bytes into a scene: LoadSceneFile reads a scene file,
// LoadSceneResource the built-in scene stored among the program's own resources (resource
// type "DDS", id 107, the older form).
//
// Each returns the root slide show, owned by the caller, and leaves the scene's new document
// resource manager as the calling thread's current one; the caller owns show and manager
// together (it takes the manager from the slot) and later deletes the old scene's manager
// while that manager is current. Neither entry point deletes a manager it finds in the slot.
//
// Order: the head is checked first (a refused head leaves the slot as it was); then the new
// manager is made current, the root is read (objects that register while being read join
// that manager), then the manager's record is loaded into the same manager. A failure after
// that destroys the partial root while the new manager is current, then the manager, and puts
// the previous manager back in the slot before the error passes on.
//
// Failures: a file that cannot be opened, or a missing or empty resource, throws the unsigned
// number kSceneNotFound; an outdated header, a truncated file, a class name without a reader
// and a show without slides throw VQ_Error. Building render objects is not done here: the
// caller sets the render context and prepares the slides on the same thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

class VQ_SlideShow_Light;

inline constexpr unsigned int kSceneNotFound = 0x8200000Bu;
inline constexpr uint16_t kBuiltInSceneId = 107;

VQ_SlideShow_Light* LoadSceneFile(const std::filesystem::path& path);
VQ_SlideShow_Light* LoadSceneResource(unsigned int id);
// The built-in scene's reading from a block of bytes (its header is read and ignored).
VQ_SlideShow_Light* LoadSceneBytes(std::span<const std::byte> bytes);
