// uzorgrad_png_compare A.png B.png: decodes both PNGs row by row, whatever
// their types, to 8-bit RGBA and counts the pixels that differ. Holds two rows
// at a time, so posters of any size compare in little memory.
// Prints "WxH, TYPE vs TYPE: N pixels differ"; exits 0 if none do, 1 if some
// do or the sizes differ, 2 if a file cannot be read.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Reader {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    int bitDepth = 0;

    ~Reader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

const char* TypeName(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return "grey";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey+alpha";
    case PNG_COLOR_TYPE_PALETTE: return "palette";
    case PNG_COLOR_TYPE_RGB: return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
    }
    return "?";
}

// Opens the file and sets libpng to give every row as 8-bit RGBA.
bool Open(const char* path, Reader& r)
{
    r.file = std::fopen(path, "rb");
    if (!r.file)
        return false;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!r.png)
        return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info || setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    r.colourType = png_get_color_type(r.png, r.info);
    r.bitDepth = png_get_bit_depth(r.png, r.info);
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    return true;
}

bool ReadRow(Reader& r, unsigned char* row)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_row(r.png, row, nullptr);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: uzorgrad_png_compare A.png B.png\n");
        return 2;
    }
    Reader a;
    Reader b;
    if (!Open(argv[1], a) || !Open(argv[2], b)) {
        std::fprintf(stderr, "cannot read %s\n", a.width == 0 ? argv[1] : argv[2]);
        return 2;
    }
    std::printf("%ux%u, %d-bit %s vs %ux%u, %d-bit %s: ", a.width, a.height, a.bitDepth,
                TypeName(a.colourType), b.width, b.height, b.bitDepth, TypeName(b.colourType));
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ\n");
        return 1;
    }
    std::vector<unsigned char> rowA(static_cast<std::size_t>(a.width) * 4);
    std::vector<unsigned char> rowB(rowA.size());
    unsigned long long differing = 0;
    for (png_uint_32 y = 0; y < a.height; ++y) {
        if (!ReadRow(a, rowA.data()) || !ReadRow(b, rowB.data())) {
            std::printf("unreadable at row %u\n", y);
            return 2;
        }
        if (std::memcmp(rowA.data(), rowB.data(), rowA.size()) != 0)
            for (png_uint_32 x = 0; x < a.width; ++x)
                differing += std::memcmp(&rowA[x * 4], &rowB[x * 4], 4) != 0 ? 1 : 0;
    }
    std::printf("%llu pixels differ\n", differing);
    return differing == 0 ? 0 : 1;
}
