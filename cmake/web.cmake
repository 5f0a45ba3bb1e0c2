# The WebAssembly build (emscripten): the same targets the native build finds
# as Debian packages, made from build/web-deps (scripts/build-web-deps: Bullet,
# SDL2, SQLite, GoogleTest) and from emscripten itself (OpenAL over Web Audio,
# WebGL 2). Header-only libraries are taken from their Debian packages through
# a folder of links to them alone: the host's /usr/include must not be seen.
set(RAILSTRIKE_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Prefix of the libraries scripts/build-web-deps built")
if(NOT EXISTS "${RAILSTRIKE_WEB_DEPS}/.sdl2" OR NOT EXISTS "${RAILSTRIKE_WEB_DEPS}/.bullet"
   OR NOT EXISTS "${RAILSTRIKE_WEB_DEPS}/.sqlite3")
  message(FATAL_ERROR "${RAILSTRIKE_WEB_DEPS} is incomplete: run scripts/build-web-deps first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${RAILSTRIKE_WEB_DEPS}")

set(web_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir nlohmann glm CLI stb)
  if(NOT EXISTS "${web_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

# Exceptions: CLI11 and nlohmann-json report errors by throwing.
add_compile_options(-fexceptions)
# emscripten 3.1.6's libc++ has coroutines only as <experimental/coroutine>,
# which clang 14 flags at every co_await as going away in LLVM 15; that is the
# toolchain's own notice, not a fault of ours, and -Werror (CI) must not stop on it.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1
                 -sENVIRONMENT=web,node -sEXIT_RUNTIME=1)

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${web_headers}")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${RAILSTRIKE_WEB_DEPS}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${RAILSTRIKE_WEB_DEPS}/include")

add_library(Threads::Threads INTERFACE IMPORTED)

set(BULLET_INCLUDE_DIRS "${RAILSTRIKE_WEB_DEPS}/include/bullet")
set(BULLET_LIBRARIES
  "${RAILSTRIKE_WEB_DEPS}/lib/libBulletDynamics.a"
  "${RAILSTRIKE_WEB_DEPS}/lib/libBulletCollision.a"
  "${RAILSTRIKE_WEB_DEPS}/lib/libLinearMath.a")

add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)
add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)  # fonts are looked up by path

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES
  IMPORTED_LOCATION "${RAILSTRIKE_WEB_DEPS}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${RAILSTRIKE_WEB_DEPS}/include/SDL2")

# WebGL 2 is OpenGL ES 3.0.
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
target_link_options(OpenGL::OpenGL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(OpenGL::EGL INTERFACE IMPORTED)

# stb is header-only: Debian's precompiled implementations are host objects,
# so the web build compiles them once itself.
add_library(railstrike_stb STATIC "${PROJECT_SOURCE_DIR}/web/stb_implementation.cpp")
target_include_directories(railstrike_stb SYSTEM PUBLIC "${web_headers}/stb")
add_library(PkgConfig::STB ALIAS railstrike_stb)

# tinygltf: Debian ships it as a host library; its implementation is compiled
# here from the same header.
if(NOT EXISTS "${web_headers}/tiny_gltf.h")
  file(CREATE_LINK "/usr/include/tiny_gltf.h" "${web_headers}/tiny_gltf.h" SYMBOLIC)
endif()
add_library(railstrike_tinygltf STATIC "${PROJECT_SOURCE_DIR}/web/tinygltf_implementation.cpp")
target_include_directories(railstrike_tinygltf SYSTEM PUBLIC "${web_headers}")
target_link_libraries(railstrike_tinygltf PUBLIC railstrike_stb)
add_library(TinyGLTF::TinyGLTF ALIAS railstrike_tinygltf)

if(RAILSTRIKE_TESTS)
  set(GTest_DIR "${RAILSTRIKE_WEB_DEPS}/lib/cmake/GTest")
endif()

# The game's page: build/<preset>/railstrike.html, .js, .wasm and .data (the
# content folder and the font, preloaded at the paths the native build reads).
# node runs the same railstrike.js headless from the build folder.
function(railstrike_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  set(web "${PROJECT_SOURCE_DIR}/web")
  target_link_options(${target} PRIVATE
    "--shell-file=${web}/shell.html" "--pre-js=${web}/pre.js"
    "--extern-pre-js=${web}/extern-pre.js" -lidbfs.js
    "--preload-file=${PROJECT_SOURCE_DIR}/content@/content"
    "--preload-file=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    -sMINIFY_HTML=0 -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','addRunDependency','removeRunDependency']")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/shell.html;${web}/pre.js;${web}/extern-pre.js")
endfunction()
