/*
 * Draws a text progress bar on standard error, redrawing one line in place. TerminalProgress
 * creates a ProgressBar in Begin and forwards Advance and Finish to it; before Begin they do
 * nothing. Update limits how often Draw runs, and the destructor ends the line if something was
 * drawn.
 */
#include "terminal_progress.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>

// A total of at least 1 keeps Draw from dividing by zero.
ProgressBar::ProgressBar(std::uint64_t total, bool enabled, std::function<std::string()> detail)
    : total_(std::max<std::uint64_t>(total, 1)), enabled_(enabled), detail_(std::move(detail))
{
}

ProgressBar::~ProgressBar()
{
    if (drawn_)
        std::fputc('\n', stderr);
}

bool ProgressBar::StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::Update(std::uint64_t done)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first update draws at once; later ones within 100 milliseconds of the last drawn are
    // dropped.
    if (drawn_ && now - last_ < std::chrono::milliseconds(100))
        return;
    last_ = now;
    Draw(done);
}

// Skips the time limit, so the full bar appears even right after an update.
void ProgressBar::Finish()
{
    if (enabled_)
        Draw(total_);
}

void ProgressBar::Draw(std::uint64_t done)
{
    constexpr int Width = 40;
    // Keeps the bar within its width. 250 of 1000 gives 10 of the 40 marks and 25%.
    done = std::min(done, total_);
    const double fraction = static_cast<double>(done) / static_cast<double>(total_);
    const auto filled = static_cast<int>(fraction * Width);
    const auto percent = static_cast<int>(fraction * 100);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(Width, '.');
    if (detail_)
        std::fprintf(stderr, "\r[%s] %3d%%  %s", bar.c_str(), percent, detail_().c_str());
    else
        std::fprintf(stderr, "\r[%s] %3d%%  %llu/%llu", bar.c_str(), percent,
                     static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(total_));
    std::fflush(stderr);
    drawn_ = true;
}

// ---- TerminalProgress ------------------------------------------------------------------

void TerminalProgress::Begin(std::uint64_t total, const std::string& what,
                             std::function<std::string()> detail)
{
    const bool longDrawing = total >= LongDrawing;
    if (longDrawing)
        std::fprintf(stderr, "uzorgrad-render: %s\n", what.c_str());
    // A long drawing is announced even when standard error is redirected; the bar also needs a
    // terminal.
    bar_.emplace(total, longDrawing && ProgressBar::StderrIsTerminal(), std::move(detail));
}

void TerminalProgress::Advance(std::uint64_t done)
{
    if (bar_)
        bar_->Update(done);
}

void TerminalProgress::Finish()
{
    if (bar_)
        bar_->Finish();
}
