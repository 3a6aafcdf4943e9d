// A progress bar on standard error, shown only when that is a terminal.
#pragma once

#include "export/export_progress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <optional>

// Primitives from which a drawing counts as long: its count is announced
// before it is drawn, and a progress bar follows it on a terminal.
inline constexpr unsigned long long LongDrawing = 100000;

class ProgressBar {
public:
    // total: the primitives the drawing will draw, all tiles together; or
    // other units, with `detail` saying what is done instead of "done/total".
    ProgressBar(std::uint64_t total, bool enabled, std::function<std::string()> detail = nullptr);
    ~ProgressBar(); // ends the bar's line

    // Primitives drawn so far; redraws the bar a few times a second at most.
    void Update(std::uint64_t done);
    void Finish();

    static bool StderrIsTerminal();

private:
    void Draw(std::uint64_t done);

    std::uint64_t total_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_;
    std::function<std::string()> detail_;
};

// uzorgrad-render's progress: a long drawing is announced on standard error,
// and followed by the bar there if that is a terminal.
class TerminalProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t total, const std::string& what,
               std::function<std::string()> detail) override;
    void Advance(std::uint64_t done) override;
    void Finish() override;

private:
    std::optional<ProgressBar> bar_;
};
