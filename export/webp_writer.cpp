// The animated WebP: each frame encoded losslessly by libwebp as it comes and
// written at once into the file's animation container (a RIFF file: VP8X,
// ANIM, then one ANMF chunk a frame), whose one length is filled in at the
// end. libwebp's WebPAnimEncoder would keep every encoded frame in memory
// until the whole file is assembled; written frame by frame, memory holds one.

#include "frame_encoder.h"

#include "export_status.h"
#include "options.h"
#include "output_file.h"

#include <webp/encode.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void Put24(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 3; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Byte by byte, as the numbers: gcc 12 takes a range inserted into the empty
// vector for a write past its first allocation (-Wstringop-overflow, a false
// alarm it gives where ThreadSanitizer's instrumentation changes the inlining).
void PutTag(std::vector<std::uint8_t>& bytes, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(tag[i]));
}

class WebpEncoder final : public FrameEncoder {
public:
    WebpEncoder(const ExportOptions& o, OutputFile& out)
        : out_(out), width_(o.width), height_(o.height), fps_(o.fps), transparent_(o.transparent)
    {
        if (!WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, 1))
            throw ExportFailure{ExitFailed, "this libwebp does not match the one built against"};
        config_.exact = 1; // the colour under a transparent pixel kept too

        std::vector<std::uint8_t> head;
        PutTag(head, "RIFF");
        Put32(head, 0); // the file's length, once known
        PutTag(head, "WEBP");
        PutTag(head, "VP8X");
        Put32(head, 10);
        head.push_back(
            static_cast<std::uint8_t>(0x02 | (transparent_ ? 0x10 : 0))); // animation, alpha
        Put24(head, 0);
        Put24(head, static_cast<std::uint32_t>(width_ - 1));
        Put24(head, static_cast<std::uint32_t>(height_ - 1));
        PutTag(head, "ANIM");
        Put32(head, 6);
        Put32(head, transparent_ ? 0x00000000u : 0xffffffffu); // background, BGRA
        head.push_back(0);                                     // loop count 0: for ever
        head.push_back(0);
        Write(head);
    }

    void Add(const std::uint8_t* rgba) override
    {
        WebPPicture picture;
        if (!WebPPictureInit(&picture))
            throw ExportFailure{ExitFailed, "this libwebp does not match the one built against"};
        WebPMemoryWriter memory;
        WebPMemoryWriterInit(&memory);
        struct Release {
            WebPPicture& picture;
            WebPMemoryWriter& memory;
            ~Release()
            {
                WebPPictureFree(&picture);
                WebPMemoryWriterClear(&memory);
            }
        } release{picture, memory};
        picture.use_argb = 1;
        picture.width = width_;
        picture.height = height_;
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &memory;
        if (!WebPPictureImportRGBA(&picture, rgba, width_ * 4))
            throw ExportFailure{ExitFailed, "out of memory"};
        if (!WebPEncode(&config_, &picture))
            throw ExportFailure{ExitFailed, "cannot encode a WebP frame (libwebp error " +
                                                std::to_string(picture.error_code) + ")"};

        // The encoded picture is a WebP file of its own: its chunks, without
        // the RIFF header (and without a VP8X, should there be one), are the
        // frame's.
        const std::uint8_t* chunks = memory.mem + 12;
        std::size_t length = memory.size - 12;
        if (length >= 18 && std::memcmp(chunks, "VP8X", 4) == 0) {
            chunks += 18;
            length -= 18;
        }
        std::vector<std::uint8_t> frame;
        PutTag(frame, "ANMF");
        Put32(frame, static_cast<std::uint32_t>(16 + length));
        Put24(frame, 0); // x / 2
        Put24(frame, 0); // y / 2
        Put24(frame, static_cast<std::uint32_t>(width_ - 1));
        Put24(frame, static_cast<std::uint32_t>(height_ - 1));
        Put24(frame, static_cast<std::uint32_t>(FrameStart(frame_ + 1, fps_, 1000) -
                                                FrameStart(frame_, fps_, 1000)));
        frame.push_back(0x02); // not blended with the frame before; not disposed of
        frame.insert(frame.end(), chunks, chunks + length);
        Write(frame);
        ++frame_;
    }

    void Finish() override
    {
        // RIFF counts what follows its length field; a file over 4 GiB
        // cannot be one.
        const std::uint64_t riff = written_ - 8;
        if (riff > 0xfffffffeu)
            throw ExportFailure{ExitRefused, "the WebP would be larger than 4 GiB, more than "
                                             "the format holds"};
        std::vector<std::uint8_t> size;
        Put32(size, static_cast<std::uint32_t>(riff));
        out_.WriteAt(4, size.data(), size.size());
    }

private:
    void Write(const std::vector<std::uint8_t>& bytes)
    {
        out_.Write(bytes.data(), bytes.size());
        written_ += bytes.size();
    }

    OutputFile& out_;
    int width_;
    int height_;
    double fps_;
    bool transparent_;
    WebPConfig config_{};
    int frame_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace

std::unique_ptr<FrameEncoder> MakeWebpEncoder(const ExportOptions& options, OutputFile& out)
{
    return std::make_unique<WebpEncoder>(options, out);
}
