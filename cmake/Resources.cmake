# Resource files built by respack during the build: our resource library "Ulbrame.dll" and the
# program's own resources embedded in an executable. See docs/resources.md.

# glimvane_pack_resources(OUTPUT file MANIFEST manifest [SEARCH folders...] [CPP source]
#                         [DEPENDS files or targets...]): runs respack on a manifest; rebuilds
# when the manifest or any file it lists changes. Files generated during the build (found
# through SEARCH) are named in DEPENDS, so that they are made first.
function(glimvane_pack_resources)
  cmake_parse_arguments(ARG "" "OUTPUT;MANIFEST;CPP" "SEARCH;DEPENDS" ${ARGN})
  set(args ${ARG_MANIFEST} -o ${ARG_OUTPUT} --depfile ${ARG_OUTPUT}.d)
  foreach(folder IN LISTS ARG_SEARCH)
    list(APPEND args -I ${folder})
  endforeach()
  set(outputs ${ARG_OUTPUT})
  if(ARG_CPP)
    list(APPEND args --cpp ${ARG_CPP})
    list(APPEND outputs ${ARG_CPP})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND respack ${args}
    DEPENDS respack ${ARG_MANIFEST} ${ARG_DEPENDS}
    DEPFILE ${ARG_OUTPUT}.d
    COMMENT "Packing resources into ${ARG_OUTPUT}"
    VERBATIM)
endfunction()

# glimvane_own_resources(TARGET target MANIFEST manifest [SEARCH folders...]
#                        [DEPENDS files or targets...]): packs the program's own resources and
# compiles them into the executable `target`, registered as the resources of the null module
# handle before main.
function(glimvane_own_resources)
  cmake_parse_arguments(ARG "" "TARGET;MANIFEST" "SEARCH;DEPENDS" ${ARGN})
  set(image ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_resources.res)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_resources.cpp)
  glimvane_pack_resources(OUTPUT ${image} MANIFEST ${ARG_MANIFEST} SEARCH ${ARG_SEARCH}
                          CPP ${source} DEPENDS ${ARG_DEPENDS})
  target_sources(${ARG_TARGET} PRIVATE ${source})
  target_link_libraries(${ARG_TARGET} PRIVATE platform_resources)
endfunction()

# The resource library, built from resources/library/ into the top of the build folder.
set(GLIMVANE_LIBRARY_FILE ${PROJECT_BINARY_DIR}/Ulbrame.dll)

# glimvane_library_beside(TARGET target): copies our resource library beside an executable after
# it is linked, where the program looks for it.
function(glimvane_library_beside)
  cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
  add_dependencies(${ARG_TARGET} ulbrame_library)
  add_custom_command(TARGET ${ARG_TARGET} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GLIMVANE_LIBRARY_FILE}
            $<TARGET_FILE_DIR:${ARG_TARGET}>/Ulbrame.dll
    VERBATIM)
endfunction()
