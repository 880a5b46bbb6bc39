// Reading and writing PNG pictures: the headless desktop, snapshots of the screen.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "display/display.h"
#include "kernel/host_file.h"

namespace w16::display {

namespace {

// libpng reports a fault by calling this, which must not return: it jumps back to the
// setjmp of the read under way. Only the plain data of the functions below lies between
// the two, so the jump skips no destructor.
[[noreturn]] void Fault(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void Ignore(png_structp, png_const_charp) {}

struct PngShape {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int passes = 1;  // 7 for an interlaced picture
};

// Reads the header and sets up rows of 0x00RRGGBB words (blue, green, red, zero bytes),
// whatever depth, palette, grey or alpha the file holds. False when it is no PNG.
bool ReadHeader(png_structp png, png_infop info, PngShape& shape) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    shape.width = png_get_image_width(png, info);
    shape.height = png_get_image_height(png, info);
    // Colours as an sRGB screen shows them: a file's own gamma is corrected for, and 16-bit
    // channels are scaled, rounding, to 8.
    png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_DEFAULT_sRGB);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    shape.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<std::size_t>(shape.width) * 4;
}

// Reads the picture's top `rows` rows, each cut to its first `cols` pixels, into `out`,
// through `scratch`, one whole row. An interlaced picture is read through all its passes,
// each adding pixels to the rows kept; a plain one stops after the last row kept.
bool ReadRows(png_structp png, const PngShape& shape, int rows, int cols, uint32_t* scratch,
              uint32_t* out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    std::size_t kept = static_cast<std::size_t>(cols) * sizeof *out;
    for (int pass = 0; pass < shape.passes; ++pass) {
        for (png_uint_32 y = 0; y < shape.height; ++y) {
            bool keep = y < static_cast<png_uint_32>(rows);
            if (!keep && shape.passes == 1)
                return true;
            uint32_t* row = out + static_cast<std::size_t>(y) * cols;
            if (keep && pass > 0)
                std::memcpy(scratch, row, kept);
            png_read_row(png, reinterpret_cast<png_bytep>(scratch), nullptr);
            if (keep)
                std::memcpy(row, scratch, kept);
        }
    }
    return true;
}

// The largest side a 16-bit screen could show, and the most any one chunk may make libpng
// allocate: the few chunks read are small, the picture's rows are read one at a time.
constexpr png_uint_32 kMaxSide = 32767;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxKeptChunks = 32;

// Ancillary chunks the reader has no use for (text, histograms, profiles, times, offsets):
// libpng passes over them without keeping or decompressing them, whatever they claim.
constexpr png_byte kSkippedChunks[] =
    "bKGD\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
    "sCAL\0sPLT\0tEXt\0tIME\0zTXt";

// Every size libpng takes from the file is bounded before it allocates: a picture's sides,
// the bytes of a chunk, how many chunks it keeps. Unknown chunks are skipped too.
void Bound(png_structp png) {
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxKeptChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 5));
}

// One read of a file: libpng's structures and the file, released together.
class PngReader {
  public:
    explicit PngReader(const std::string& path) {
        std::string error;
        int fd = kernel::OpenRegularFile(path, error);
        if (fd < 0 || !(file_ = fdopen(fd, "rb"))) {
            if (fd >= 0)
                close(fd);
            return;
        }
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fault, Ignore);
        if (png_) {
            Bound(png_);
            info_ = png_create_info_struct(png_);
        }
        if (info_)
            png_init_io(png_, file_);
    }
    ~PngReader() {
        if (png_)
            png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        if (file_)
            std::fclose(file_);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool ok() const { return info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    std::FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

std::optional<Picture> ReadPng(const std::string& path, SIZE within) {
    PngReader reader(path);
    PngShape shape;
    if (!reader.ok() || !ReadHeader(reader.png(), reader.info(), shape))
        return std::nullopt;
    // A picture larger than a 16-bit screen could ever show is refused rather than read.
    if (shape.width == 0 || shape.height == 0 || shape.width > kMaxSide || shape.height > kMaxSide)
        return std::nullopt;
    // Only what the screen shows is kept, so a picture that claims to be huge costs no
    // more than the screen does.
    Picture picture;
    picture.width = std::min<int>(shape.width, std::max<int>(within.cx, 1));
    picture.height = std::min<int>(shape.height, std::max<int>(within.cy, 1));
    try {
        std::vector<uint32_t> scratch(shape.width);
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
        if (!ReadRows(reader.png(), shape, picture.height, picture.width, scratch.data(),
                      picture.pixels.data()))
            return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return picture;
}

bool WritePng(const Screen& screen, const std::string& path, std::string* error) {
    std::string why;
    std::optional<kernel::WriteTarget> target = kernel::FindWriteTarget(path, why);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.width());
    image.height = static_cast<png_uint_32>(screen.height());
    image.format = PNG_FORMAT_BGRA;
    // The screen's unused top byte is 0; the file must be opaque.
    std::vector<uint32_t> opaque(screen.Pixels().begin(), screen.Pixels().end());
    for (auto& pixel : opaque) pixel |= 0xFF000000;
    auto fill = [&](int fd) {
        std::FILE* file = fdopen(dup(fd), "wb");
        if (!file)
            return false;
        bool written = png_image_write_to_stdio(&image, file, 0, opaque.data(), 0, nullptr);
        return std::fclose(file) == 0 && written;
    };
    // A new picture is made as any file of the user's, under the umask.
    if (target && kernel::ReplaceFile(*target, "", 0666, fill, why))
        return true;
    if (error)
        *error = why;
    return false;
}

}  // namespace w16::display
