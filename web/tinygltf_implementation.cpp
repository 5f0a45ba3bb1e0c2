// The web build's one copy of the tinygltf implementation (the native build
// links Debian's precompiled libtinygltf instead). stb's own implementation is
// compiled once beside it, in stb_implementation.cpp.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
