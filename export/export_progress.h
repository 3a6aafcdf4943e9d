// What an export tells of itself while it draws. uzorgrad-render shows it on
// a terminal; the viewer shows a progress dialog, whose Cancel stops the
// drawing by throwing from Advance.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ExportProgress {
public:
    virtual ~ExportProgress() = default;

    // The drawing is about to start: the primitives it will draw, all tiles
    // together, and a line that says what it draws and with what; `detail`,
    // where given, says what is done better than "done/total".
    virtual void Begin(std::uint64_t total, const std::string& what,
                       std::function<std::string()> detail = nullptr) = 0;
    // Primitives drawn so far, every few thousand. May throw ExportFailure,
    // which stops the drawing at once and leaves nothing behind.
    virtual void Advance(std::uint64_t done) = 0;
    // The drawing is complete; the file is still to be written.
    virtual void Finish() = 0;
};
