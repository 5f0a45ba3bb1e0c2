/*
 * Loads TrueType faces with stb_truetype, finds them by family name and bakes glyphs on demand
 * into texture pages. Default() goes through LoadFamily(), which uses FindFamily() and FromFile()
 * and falls back to a font without a face. Glyph() looks in glyphs_ first; on a miss Bake() or
 * BakeBox() makes a bitmap and Place() copies it to the last page at the shelf cursor. Glyph() and
 * Kerning() change their caches without a lock, so calls on one font must not overlap between
 * threads.
 */
#include "engine/ui/font.hpp"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif
#include <stb_truetype.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

constexpr char32_t kBoxKey = 0x110000;  // beyond Unicode: the replacement box
constexpr int kPadding = 1;             // empty pixels between glyphs, against bleeding
// 32 << 20 bytes is 32 MiB; FromFile() checks the size before it reads anything.
constexpr std::size_t kMaxFontFileBytes = std::size_t{32} << 20;

uint64_t Key(char32_t codepoint, int pixel_size) {
    // Size 16 and 'A' (0x41) give 0x1000000041. The codepoint fills the low 32 bits, so different
    // sizes cannot collide.
    return (uint64_t(pixel_size) << 32) | codepoint;
}

}  // namespace

struct Font::Face {
    // info keeps a pointer into these bytes, so they must stay unchanged and live as long as it
    // does.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

// Constructor and destructor are defined here, after Face, because unique_ptr needs the complete
// type to delete it.
Font::Font() = default;
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& path, std::string& error) {
    std::error_code code;
    auto size = std::filesystem::file_size(path, code);
    if (code || size == 0 || size > kMaxFontFileBytes) {
        error = "font file " + path.string() + " cannot be read" +
                (code ? ": " + code.message() : std::string(" (empty or too large)"));
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    std::ifstream in(path, std::ios::binary);
    face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Offset of the first font in the file, which matters for collections holding several;
    // negative means the data is not a recognised font.
    int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) {
        error = "font file " + path.string() + " is not a TrueType font";
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Font> font(new Font());
    font->face_ = std::move(face);
    return font;
}

std::optional<std::filesystem::path> Font::FindFamily(std::string_view family) {
#if defined(__EMSCRIPTEN__)
    // No fontconfig in the browser: the web build preloads the fonts it uses at
    // the paths Debian installs them to.
    static constexpr std::pair<std::string_view, std::string_view> kPreloaded[] = {
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    };
    for (auto [name, file] : kPreloaded) {
        // strncasecmp looks at name.size() bytes and a string_view need not end in a null, so the
        // lengths are compared first.
        if (name.size() == family.size() &&
            strncasecmp(name.data(), family.data(), name.size()) == 0 &&
            std::filesystem::exists(file))
            return std::filesystem::path(file);
    }
    return std::nullopt;
#else
    // A configuration of our own, destroyed after the lookup: fontconfig's global
    // one would live until exit. Only Default() and tools look fonts up.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::string name(family);
    std::optional<std::filesystem::path> path;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))) {
        // FcFontMatch expects a pattern that has been through both substitutions, so they must
        // come before it.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        FcChar8* found_family = nullptr;
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(found_family), name.c_str()) == 0)
            path = reinterpret_cast<const char*>(file);
        // found_family and file point into match, so it is destroyed only after path has copied
        // the file name.
        if (match) FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    return path;
#endif
}

// Does not return null: an unknown family and an unreadable file both give a font without a face,
// with the reason left in error.
std::shared_ptr<Font> Font::LoadFamily(std::string_view family, std::string& error) {
    auto path = FindFamily(family);
    if (!path) {
        error = "the font \"" + std::string(family) +
                "\" is not installed (fontconfig has no such family; on Debian install "
                "fonts-dejavu-core); texts are drawn as boxes";
        return WithoutFace();
    }
    auto font = FromFile(*path, error);
    return font ? font : WithoutFace();
}

std::shared_ptr<Font> Font::WithoutFace() {
    return std::shared_ptr<Font>(new Font());
}

std::shared_ptr<Font> Font::Default() {
    static const std::shared_ptr<Font> font = [] {
        std::string error;
        auto loaded = LoadFamily("DejaVu Sans", error);
        if (!error.empty()) Log::Error(error);
        return loaded;
    }();
    return font;
}

bool Font::HasFace() const {
    return face_ != nullptr;
}

int Font::PixelSize(float pixels) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(pixels > 0.0f)) return kMinGlyphPixels;
    // The cap of 1e6 keeps infinity and huge values within range of the cast. 17.5 becomes 18, and
    // 1000 ends at 400.
    return std::clamp(static_cast<int>(std::lround(std::min(pixels, 1e6f))), kMinGlyphPixels,
                      kMaxGlyphPixels);
}

FontMetrics Font::Metrics(int pixel_size) const {
    auto px = static_cast<float>(pixel_size);
    // Fixed proportions stand in for the face's own: 20 pixels give 16 above the baseline, 4 below
    // and 24 from line to line.
    if (!face_) return {std::round(0.8f * px), std::round(0.2f * px), std::round(1.2f * px)};
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
    float scale = stbtt_ScaleForPixelHeight(&face_->info, px);
    // The face's descent is normally negative, hence the minus signs. Ascent 800, descent -200 and
    // gap 100 at scale 0.02 give 16, 4 and 22.
    return {std::round(ascent * scale), std::round(-descent * scale),
            std::round((ascent - descent + gap) * scale)};
}

float Font::Kerning(char32_t left, char32_t right, int pixel_size) const {
    if (!face_) return 0.0f;
    // In font units, so one entry serves every size; the lookup in the font's
    // tables is slow enough to matter for every frame's texts.
    auto [at, added] = kerning_.try_emplace((uint64_t(left) << 32) | right, 0);
    // Only a new pair asks the face. A result of zero is kept too, so pairs without kerning are
    // not looked up again.
    if (added)
        at->second = stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left),
                                                   static_cast<int>(right));
    if (at->second == 0) return 0.0f;
    return static_cast<float>(at->second) *
           stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(pixel_size));
}

const GlyphInfo& Font::Glyph(char32_t codepoint, int pixel_size) {
    // Clamped before the key is built, so requests for 400 and 500 pixels share one entry.
    pixel_size = std::clamp(pixel_size, kMinGlyphPixels, kMaxGlyphPixels);
    if (auto known = glyphs_.find(Key(codepoint, pixel_size)); known != glyphs_.end())
        return known->second;
    // U+FFFD and values beyond Unicode take the box whatever the face holds; glyph index 0 means
    // the face lacks the character. A space is exempt, so it stays blank even without a face.
    bool missing =
        codepoint == 0xFFFD || codepoint >= kBoxKey ||
        (codepoint != U' ' &&
         (!face_ || stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codepoint)) == 0));
    GlyphInfo glyph;
    if (missing) {
        // Every missing character shares the one box baked for the size.
        auto [box, added] = glyphs_.try_emplace(Key(kBoxKey, pixel_size));
        // BakeBox() does not touch glyphs_, so the iterator box is still valid when its result is
        // assigned.
        if (added) box->second = BakeBox(pixel_size);
        glyph = box->second;
    } else {
        glyph = Bake(codepoint, pixel_size);
    }
    // An unordered_map keeps its elements in place when it grows, so references returned earlier
    // stay valid as more glyphs are added.
    return glyphs_.emplace(Key(codepoint, pixel_size), glyph).first->second;
}

GlyphInfo Font::Bake(char32_t codepoint, int pixel_size) {
    GlyphInfo glyph;
    if (!face_) {  // only spaces get here
        glyph.advance = std::round(0.3f * pixel_size);
        return glyph;
    }
    const stbtt_fontinfo& info = face_->info;
    float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixel_size));
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    glyph.advance = std::round(advance * scale);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    int width = x1 - x0;
    int height = y1 - y0;
    // A glyph without an outline, such as a space, keeps its advance but takes no room in the
    // atlas.
    if (width <= 0 || height <= 0) return glyph;
    std::vector<uint8_t> bitmap(std::size_t(width) * height);
    stbtt_MakeGlyphBitmap(&info, bitmap.data(), width, height, width, scale, scale, index);
    // stb measures y downwards from the baseline; y1 is the bitmap's bottom row.
    glyph.offset = {static_cast<float>(x0), static_cast<float>(-y1)};
    glyph.size = {static_cast<float>(width), static_cast<float>(height)};
    glyph.visible = true;
    Place(bitmap, width, height, glyph);
    return glyph;
}

GlyphInfo Font::BakeBox(int pixel_size) {
    auto px = static_cast<float>(pixel_size);
    // At least 3 pixels a side leaves a hole inside a 1-pixel stroke. Size 28 gives a box 14 wide
    // and 20 high with a stroke of 2.
    int width = std::max(3, static_cast<int>(std::lround(0.5f * px)));
    int height = std::max(3, static_cast<int>(std::lround(0.7f * px)));
    int stroke = std::max(1, pixel_size / 14);
    std::vector<uint8_t> bitmap(std::size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < stroke || y < stroke || x >= width - stroke || y >= height - stroke)
                bitmap[std::size_t(y) * width + x] = 255;
    GlyphInfo glyph;
    glyph.replacement = true;
    glyph.visible = true;
    float side_bearing = std::round(0.08f * px);
    glyph.offset = {side_bearing, 0.0f};
    glyph.size = {static_cast<float>(width), static_cast<float>(height)};
    // The bearing is added on both sides to centre the box in its advance: at size 28 that is 14 +
    // 2 * 2 = 18.
    glyph.advance = static_cast<float>(width) + 2.0f * side_bearing;
    Place(bitmap, width, height, glyph);
    return glyph;
}

void Font::Place(const std::vector<uint8_t>& bitmap, int width, int height, GlyphInfo& glyph) {
    // Glyphs fill a shelf from left to right. With shelf_x_ at 1000, a glyph 30 wide needs 1031
    // columns, more than 1024, so a new shelf starts past the tallest glyph of this one.
    if (shelf_x_ + width + kPadding > kFontAtlasSide) {
        shelf_x_ = 0;
        shelf_y_ += shelf_height_ + kPadding;
        shelf_height_ = 0;
    }
    // Tested after the shelf step, because moving to a new shelf may be what uses up the page's
    // height.
    if (pages_.empty() || shelf_y_ + height + kPadding > kFontAtlasSide) {
        auto page = std::make_shared<CpuTexture>();
        page->width = kFontAtlasSide;
        page->height = kFontAtlasSide;
        page->format = CpuTexture::Format::Alpha8;
        page->pixels.assign(std::size_t(kFontAtlasSide) * kFontAtlasSide, 0);
        pages_.push_back(std::move(page));
        shelf_x_ = shelf_y_ = shelf_height_ = 0;
    }
    CpuTexture& page = *pages_.back();
    int left = shelf_x_ + kPadding;
    int bottom = shelf_y_ + kPadding;
    // Rows are flipped: bitmap row 0 is the top and lands at bottom + height - 1, the last row at
    // bottom. This matches uv, whose min is the bottom left.
    for (int row = 0; row < height; ++row)
        std::copy_n(bitmap.begin() + std::ptrdiff_t(row) * width, width,
                    page.pixels.begin() +
                        std::ptrdiff_t(bottom + height - 1 - row) * kFontAtlasSide + left);
    ++page.version;
    // The next glyph adds the padding itself: from shelf_x_ 0, a glyph 10 wide covers columns 1 to
    // 10, and the next starts at 12.
    shelf_x_ = left + width;
    shelf_height_ = std::max(shelf_height_, height);
    glyph.page = static_cast<int>(pages_.size()) - 1;
    auto side = static_cast<float>(kFontAtlasSide);
    glyph.uv = {{left / side, bottom / side}, {(left + width) / side, (bottom + height) / side}};
}

}  // namespace engine
