# The built-in scene: written by scenebuild at build time (tools/scenebuild) and embedded in an
# executable's own resources as resource DDS 107.
set(GLIMVANE_SCENES_DIR ${PROJECT_BINARY_DIR}/scenes)

# glimvane_builtin_scene(TARGET target): embeds the program's own resources
# (resources/own/manifest.txt), the built-in scene among them, in the executable `target`.
function(glimvane_builtin_scene)
  cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
  glimvane_own_resources(TARGET ${ARG_TARGET}
                         MANIFEST ${PROJECT_SOURCE_DIR}/resources/own/manifest.txt
                         SEARCH ${GLIMVANE_SCENES_DIR}
                         DEPENDS builtin_scene ${GLIMVANE_SCENES_DIR}/builtin_scene.jov)
endfunction()
