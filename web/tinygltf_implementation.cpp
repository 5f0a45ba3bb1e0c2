// The web build's one copy of the tinygltf implementation (the native build
// links Debian's precompiled libtinygltf instead). Meshes carry no textures, so
// images are neither decoded nor written.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
