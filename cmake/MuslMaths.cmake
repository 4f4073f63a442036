# musl's maths functions in every executable, in front of glibc's.
#
# The browser's C library is musl's, and glibc's sinf, sincosf and friends round differently in the
# last place now and then: enough to move a car's run by a physics step or two after a few levels.
# With musl's float and double functions linked into the executables, a drive gives the same run on
# the desktop, on arm64 and in the browser. They are the objects of Debian's musl-dev (its libc.a),
# taken out once at configure time into one relocatable object. Being defined in the executable, they
# are also what Debian's shared Bullet binds to: the linker exports an executable's definitions that
# a shared library on its link line refers to. The long double functions stay glibc's.
#
# It sets STUNTLINE_MATHS_TAG, which recorded drives carry: "musl-" and the release series of the
# archive's musl (1.2 for Debian's 1.2.3; emscripten's musl is 1.2.2, whose float and double
# functions are the same but for edge cases no drive reaches: acoshf below -2, expm1f near overflow).
# stuntline_link_musl_maths() adds the object to every executable defined so far.

set(musl_triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
string(REGEX REPLACE "-gnu$" "-musl" musl_triplet "${musl_triplet}")
find_file(STUNTLINE_MUSL_LIBC libc.a PATHS "/usr/lib/${musl_triplet}" NO_DEFAULT_PATH)
if(NOT STUNTLINE_MUSL_LIBC)
  message(FATAL_ERROR "musl's libc.a for ${musl_triplet} not found: install musl-dev (scripts/deps does)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${STUNTLINE_MUSL_LIBC}")

set(musl_dir "${CMAKE_BINARY_DIR}/musl-maths")
set(STUNTLINE_MUSL_MATHS "${musl_dir}/musl-maths.o")
execute_process(COMMAND "${CMAKE_AR}" t "${STUNTLINE_MUSL_LIBC}" OUTPUT_VARIABLE members RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list ${STUNTLINE_MUSL_LIBC}")
endif()
string(REPLACE "\n" ";" members "${members}")
# The archive holds musl's objects in the order of its source folders: src/math's run from __cos
# (the first of them) to the last before a64l (the first of src/misc).
list(FIND members "__cos.lo" first)
list(FIND members "a64l.lo" end)
if(first LESS 0 OR end LESS first)
  message(FATAL_ERROR "${STUNTLINE_MUSL_LIBC} does not hold musl's maths objects where expected")
endif()
math(EXPR count "${end} - ${first}")
list(SUBLIST members ${first} ${count} math_members)
# Leave out the long double functions (and their helpers), all named with a final l; ceil is a
# double one, and the double functions need musl's own classification of a long double.
set(picked "")
foreach(m IN LISTS math_members)
  if(m MATCHES "l\\.lo$" AND NOT m MATCHES "^(ceil|__fpclassifyl|__signbitl)\\.lo$")
    continue()
  endif()
  list(APPEND picked "${m}")
endforeach()
foreach(needed sinf.lo cosf.lo sincosf.lo atan2f.lo sqrtf.lo exp.lo)
  if(NOT needed IN_LIST picked)
    message(FATAL_ERROR "${STUNTLINE_MUSL_LIBC}: ${needed} missing from the maths objects")
  endif()
endforeach()

# Taken out again only when the archive or the choice changes.
file(TIMESTAMP "${STUNTLINE_MUSL_LIBC}" libc_time "%s" UTC)
string(SHA1 stamp "${STUNTLINE_MUSL_LIBC};${libc_time};${CMAKE_C_COMPILER};${picked}")
set(old_stamp "")
if(EXISTS "${musl_dir}/stamp")
  file(READ "${musl_dir}/stamp" old_stamp)
endif()
if(NOT EXISTS "${STUNTLINE_MUSL_MATHS}" OR NOT old_stamp STREQUAL stamp)
  file(REMOVE_RECURSE "${musl_dir}")
  file(MAKE_DIRECTORY "${musl_dir}/objects")
  execute_process(COMMAND "${CMAKE_AR}" x "${STUNTLINE_MUSL_LIBC}" ${picked}
                  WORKING_DIRECTORY "${musl_dir}/objects" RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    execute_process(COMMAND "${CMAKE_C_COMPILER}" -r -nostdlib -o "${STUNTLINE_MUSL_MATHS}" ${picked}
                    WORKING_DIRECTORY "${musl_dir}/objects" RESULT_VARIABLE rc)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot take musl's maths objects out of ${STUNTLINE_MUSL_LIBC}")
  endif()
  file(REMOVE_RECURSE "${musl_dir}/objects")
  file(WRITE "${musl_dir}/stamp" "${stamp}")
endif()
list(LENGTH picked count)

# The release, from the archive's own version string.
if(NOT EXISTS "${musl_dir}/version.lo")
  execute_process(COMMAND "${CMAKE_AR}" x "${STUNTLINE_MUSL_LIBC}" version.lo WORKING_DIRECTORY "${musl_dir}")
endif()
set(musl_version "")
if(EXISTS "${musl_dir}/version.lo")
  file(STRINGS "${musl_dir}/version.lo" musl_version REGEX "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$" LIMIT_COUNT 1)
endif()
if(NOT musl_version MATCHES "^([0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "${STUNTLINE_MUSL_LIBC} does not say its version")
endif()
set(STUNTLINE_MATHS_TAG "musl-${CMAKE_MATCH_1}")
message(STATUS "musl's maths: ${count} objects of ${STUNTLINE_MUSL_LIBC} (${musl_version}; drives say ${STUNTLINE_MATHS_TAG})")

add_library(stuntline_musl_maths OBJECT IMPORTED GLOBAL)
set_target_properties(stuntline_musl_maths PROPERTIES IMPORTED_OBJECTS "${STUNTLINE_MUSL_MATHS}")

# Every executable of the build, so none simulates with other arithmetic than the rest.
function(stuntline_link_musl_maths)
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(kind ${t} TYPE)
      if(kind STREQUAL "EXECUTABLE")
        target_link_libraries(${t} PRIVATE stuntline_musl_maths)
      endif()
    endforeach()
  endwhile()
endfunction()
