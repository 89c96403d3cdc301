# What every target of the project shares, and how a floor shows its headers.

# The language level, the warnings and the sanitizers of one target. Sanitized
# programs carry their sanitizer settings and leak suppressions built in
# (tests/sanitizers).
function(lumivel_target_defaults target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  set_target_properties(${target} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
                                             CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${LUMIVEL_WERROR}>:-Werror>)
  # GCC leaves float-cast-overflow out of "undefined": a Float32 turned into a
  # whole number out of its range is undefined behaviour all the same.
  set(sanitizers address,undefined,float-cast-overflow)
  if(LUMIVEL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${sanitizers} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
  elseif(LUMIVEL_FUZZ)
    # Coverage for the fuzzer in everything the targets link; they link libFuzzer itself.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,${sanitizers}
                                             -fno-omit-frame-pointer -fno-sanitize-recover=all)
  endif()
  if((LUMIVEL_SANITIZE OR LUMIVEL_FUZZ) AND type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
    target_link_libraries(${target} PRIVATE lumivel_sanitizer_defaults)
  elseif(LUMIVEL_SANITIZE AND type STREQUAL "MODULE_LIBRARY")
    # A module the sanitized program loads takes the sanitizers' runtime from it.
    target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
  endif()
endfunction()

# Makes "<folder>/..." includable by the target and by what links it, and by
# nothing else: an include root of the target's own under the build tree holds
# a link named after the folder. With FILES, only those files of the folder are
# linked, so that its subfolders (other floors) stay out of sight.
function(lumivel_include_root target folder)
  cmake_parse_arguments(arg "" "" "FILES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Made afresh at each configure: a link that is no longer wanted must not linger.
  file(REMOVE_RECURSE ${root})
  if(arg_FILES)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(file ${arg_FILES})
      get_filename_component(parent ${root}/${folder}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${file} ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
