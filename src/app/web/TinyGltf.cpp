// The browser build has no tinygltf library to link: its implementation is compiled here. The desktop
// links Debian's libtinygltf instead, so this file is empty there.
#if defined(__EMSCRIPTEN__)
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
#endif
