#include "engine/render/png_file.hpp"

#include <stb_image_write.h>

namespace engine {

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "cannot write \"" + file.string() + "\": the image is empty";
        return false;
    }
    // Our rows run bottom to top; PNG rows top to bottom. The flag is stb's
    // global, so it is set for this call and put back.
    stbi_flip_vertically_on_write(1);
    int written = stbi_write_png(file.c_str(), image.width, image.height, 4, image.pixels.data(),
                                 image.width * 4);
    stbi_flip_vertically_on_write(0);
    if (written) return true;
    error = "cannot write the screenshot \"" + file.string() + "\"";
    return false;
}

}  // namespace engine
