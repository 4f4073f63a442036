# The libraries of the browser build, as the same targets the desktop build finds on the system.
# scripts/web builds them once into STUNTLINE_WEB_PREFIX from Debian's source packages; the
# header-only ones are copied there from this machine's Debian packages.
set(STUNTLINE_WEB_PREFIX "" CACHE PATH "Where scripts/web put the libraries built for the web")
if(NOT STUNTLINE_WEB_PREFIX)
  message(FATAL_ERROR "The web build is made by scripts/web (it sets STUNTLINE_WEB_PREFIX)")
endif()
set(web_include "${STUNTLINE_WEB_PREFIX}/include")
set(web_lib "${STUNTLINE_WEB_PREFIX}/lib")
set(STUNTLINE_HAVE_JAVA OFF)

# libc++ 13 has its coroutines only under std::experimental, and says so at every use.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${ARGN})
endfunction()
web_library(nlohmann_json::nlohmann_json "${web_include}/host")
web_library(glm::glm "${web_include}/host")
web_library(CLI11::CLI11 "${web_include}/host")
set(CLI11_FOUND ON)
web_library(spdlog::spdlog "${web_include}/host")
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY
                           SPDLOG_NO_THREAD_ID)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
web_library(PkgConfig::SQLITE3 "${web_include}")
target_link_libraries(PkgConfig::SQLITE3 INTERFACE "${web_lib}/libsqlite3.a")
web_library(PkgConfig::BULLET "${web_include}/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a"
                      "${web_lib}/libLinearMath.a")
# By path: -lSDL2_mixer and the like would ask emscripten for its ports, which download.
web_library(PkgConfig::FRONTEND "${web_include}/SDL2" "${web_include}/host")
target_link_libraries(PkgConfig::FRONTEND INTERFACE "${web_lib}/libSDL2_mixer.a" "${web_lib}/libSDL2_ttf.a"
                      "${web_lib}/libfreetype.a" "${web_lib}/libSDL2.a")

# Recorded drives name the maths they were computed with: emscripten's C library is musl's, and
# the desktop links musl's maths functions (cmake/MuslMaths.cmake) to compute the same runs.
file(STRINGS "${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl/VERSION" emscripten_musl LIMIT_COUNT 1)
if(NOT emscripten_musl MATCHES "^([0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "emscripten's musl does not say its version (${EMSCRIPTEN_ROOT_PATH})")
endif()
set(STUNTLINE_MATHS_TAG "musl-${CMAKE_MATCH_1}")
