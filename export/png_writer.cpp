#include "png_writer.h"

#include "export_status.h"
#include "output_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <exception>

namespace {

// 96 dots per inch, the scale the picture's line widths are given in.
constexpr png_uint_32 DotsPerMeterAt96Dpi = 3780;

int PngColourTypeOf(PngColourType type)
{
    switch (type) {
    case PngColourType::Grey: return PNG_COLOR_TYPE_GRAY;
    case PngColourType::GreyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngColourType::Palette: return PNG_COLOR_TYPE_PALETTE;
    case PngColourType::Rgb: return PNG_COLOR_TYPE_RGB;
    case PngColourType::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_RGB;
}

bool IsAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// libpng reports errors by a long jump back to where the call was made. Every
// call into it goes through Call(), which sets the jump point in a frame with
// nothing to destroy; the write callback keeps the output file's exception
// (a full disk, say) to be thrown again once libpng is left.
struct PngWriter::State {
    OutputFile& out;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::exception_ptr writeFailure;
    std::string pngMessage;
    std::vector<png_bytep> rowPointers;
    std::uint64_t written = 0;    // bytes so far
    std::uint64_t paletteAt = 0;  // where the palette chunk starts, 0: none
    std::uint64_t alphasAt = 0;   // where the transparency chunk starts, 0: none
    std::size_t paletteSlots = 0; // the palette chunk's entries

    explicit State(OutputFile& file) : out(file) {}
    // Whether or not the writer was ever whole: a header that could not be
    // written leaves the constructor by an exception.
    ~State()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    static void OnError(png_structp png, png_const_charp message)
    {
        auto* state = static_cast<State*>(png_get_error_ptr(png));
        state->pngMessage = message ? message : "";
        png_longjmp(png, 1);
    }
    static void OnWarning(png_structp, png_const_charp) {}

    static void OnWrite(png_structp png, png_bytep data, png_size_t length)
    {
        auto* state = static_cast<State*>(png_get_io_ptr(png));
        // libpng writes a chunk's length and type in one piece.
        if (length == 8 && std::memcmp(data + 4, "PLTE", 4) == 0) {
            state->paletteAt = state->written;
            state->paletteSlots = png_get_uint_32(data) / 3;
        }
        if (length == 8 && std::memcmp(data + 4, "tRNS", 4) == 0)
            state->alphasAt = state->written;
        state->written += length;
        bool failed = false;
        try {
            state->out.Write(data, length);
        } catch (...) {
            state->writeFailure = std::current_exception();
            failed = true;
        }
        if (failed)
            png_error(png, "write failed");
    }
    static void OnFlush(png_structp) {}

    // Calls `call(png, info, argument)`; false where libpng gave up.
    using PngCall = void (*)(png_structp, png_infop, void*);
    bool Call(PngCall call, void* argument)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        call(png, info, argument);
        return true;
    }

    // Throws the failure that ended the last call.
    [[noreturn]] void Fail()
    {
        if (writeFailure)
            std::rethrow_exception(writeFailure);
        throw ExportFailure{ExitFailed, "cannot write '" + out.TargetPath() + "': " +
                                            (pngMessage.empty() ? "libpng failed" : pngMessage)};
    }

    void Run(PngCall call, void* argument)
    {
        if (!Call(call, argument))
            Fail();
    }
};

namespace {

// What the header holds, made before libpng is called: a long jump out of
// WriteHeader must leave nothing behind to destroy.
struct Header {
    int width = 0;
    int height = 0;
    const PngFormat* format = nullptr;
    std::vector<png_color> entries; // the palette's, every slot
    std::vector<png_byte> alphas;
    std::vector<png_text> texts; // pointing into the writer's texts
};

Header MakeHeader(int width, int height, const PngFormat& format,
                  const std::vector<PngWriter::Text>& texts)
{
    Header h;
    h.width = width;
    h.height = height;
    h.format = &format;
    if (format.type == PngColourType::Palette) {
        // Every slot, the colours known now first; the rest are put in place
        // when the last row is written.
        for (int i = 0; i < format.paletteSlots; ++i) {
            const Rgba8 c = i < static_cast<int>(format.palette.size())
                                ? format.palette[static_cast<std::size_t>(i)]
                                : Rgba8{0, 0, 0, 255};
            h.entries.push_back({c.r, c.g, c.b});
            h.alphas.push_back(c.a);
        }
    }
    for (const PngWriter::Text& t : texts) {
        png_text text{};
        text.key = const_cast<char*>(t.key.c_str());
        text.text = const_cast<char*>(t.value.c_str());
        if (IsAscii(t.value)) {
            text.compression = PNG_TEXT_COMPRESSION_NONE;
            text.text_length = t.value.size();
        } else {
            text.compression = PNG_ITXT_COMPRESSION_NONE;
            text.itxt_length = t.value.size();
        }
        h.texts.push_back(text);
    }
    return h;
}

void WriteHeader(png_structp png, png_infop info, void* argument)
{
    Header& h = *static_cast<Header*>(argument);
    const PngFormat& format = *h.format;
    png_set_IHDR(png, info, static_cast<png_uint_32>(h.width), static_cast<png_uint_32>(h.height),
                 format.bitDepth, PngColourTypeOf(format.type), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (format.type == PngColourType::Palette) {
        png_set_PLTE(png, info, h.entries.data(), static_cast<int>(h.entries.size()));
        if (format.paletteAlpha)
            png_set_tRNS(png, info, h.alphas.data(), static_cast<int>(h.alphas.size()), nullptr);
    }
    png_set_pHYs(png, info, DotsPerMeterAt96Dpi, DotsPerMeterAt96Dpi, PNG_RESOLUTION_METER);
    png_set_text(png, info, h.texts.data(), static_cast<int>(h.texts.size()));

    // Filters pay for themselves on photographs, not on flat colours with
    // lines: rows go in as they are, which also keeps compression fast.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
    png_write_info(png, info);
}

void WriteRowPointers(png_structp png, png_infop, void* argument)
{
    auto& rows = *static_cast<std::vector<png_bytep>*>(argument);
    png_write_rows(png, rows.data(), static_cast<png_uint_32>(rows.size()));
}

void WriteEnd(png_structp png, png_infop info, void*) { png_write_end(png, info); }

} // namespace

PngWriter::PngWriter(OutputFile& out, int width, int height, const PngFormat& format,
                     const std::vector<Text>& texts)
    : state_(std::make_unique<State>(out))
{
    State& s = *state_;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, State::OnError, State::OnWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw std::bad_alloc();
    // libpng's own limit on a side (a million pixels) is not ours to keep.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_write_fn(s.png, &s, State::OnWrite, State::OnFlush);
    Header header = MakeHeader(width, height, format, texts);
    s.Run(WriteHeader, &header);
}

PngWriter::~PngWriter() = default; // the state destroys libpng's structures

void PngWriter::WriteRows(const std::uint8_t* rows, int count, std::size_t stride)
{
    State& s = *state_;
    s.rowPointers.resize(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        s.rowPointers[static_cast<std::size_t>(r)] =
            const_cast<png_bytep>(rows + static_cast<std::size_t>(r) * stride);
    s.Run(WriteRowPointers, &s.rowPointers);
}

void PngWriter::Finish() { state_->Run(WriteEnd, nullptr); }

namespace {

// Replaces the data of the chunk whose length and type were written at `at`,
// and its checksum. The file may be open for writing only: nothing is read.
void RewriteChunk(OutputFile& out, std::uint64_t at, const char* type,
                  const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), chunk.data(), static_cast<uInt>(chunk.size())));
    for (const int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    const std::size_t size = chunk.size() - 4; // the type stays as it is
    out.WriteAt(at + 8, chunk.data() + 4, size);
}

} // namespace

void PngWriter::RewritePalette(const std::vector<Rgba8>& palette)
{
    const State& s = *state_;
    if (s.paletteAt == 0)
        return;
    const std::size_t slots = s.paletteSlots;
    std::vector<std::uint8_t> entries;
    std::vector<std::uint8_t> alphas;
    for (std::size_t i = 0; i < slots; ++i) {
        const Rgba8 c = i < palette.size() ? palette[i] : Rgba8{0, 0, 0, 255};
        entries.insert(entries.end(), {c.r, c.g, c.b});
        alphas.push_back(c.a);
    }
    RewriteChunk(s.out, s.paletteAt, "PLTE", entries);
    if (s.alphasAt != 0)
        RewriteChunk(s.out, s.alphasAt, "tRNS", alphas);
}
