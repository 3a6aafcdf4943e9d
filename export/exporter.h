// The exporter's one front door: the viewer's saves and copies and the
// command line all come in here. It sets the drawing context up for the
// picture, refuses a drawing beyond the options' budget before anything is
// written, chooses the drawing by the options' format (PNG, SVG, GIF or
// WebP) and writes it to a file or into memory. Every failure leaves as an
// ExportFailure, whose message names the setting a refusal is about, never an
// option of the command line.
#pragma once

#include "options.h"

#include <QByteArray>
#include <QImage>

#include <string>

class ExportProgress;
struct DrawingContext;

// Where an export goes: a file, or memory.
class ExportOutput {
public:
    // The file at `path`: created once the refusals are past, and in place
    // only when the export is complete (output_file.h).
    static ExportOutput ToFile(std::string path) { return ExportOutput(std::move(path), false); }
    // Memory: the bytes a file would hold, there once the export is complete.
    static ExportOutput ToMemory() { return ExportOutput({}, true); }

    bool InMemory() const { return inMemory_; }
    const std::string& Path() const { return path_; }
    // In memory: the PNG, SVG, GIF or WebP, once written.
    const QByteArray& Bytes() const { return bytes_; }

private:
    friend void Export(DrawingContext&, const ExportOptions&, ExportOutput&, ExportProgress&);
    ExportOutput(std::string path, bool inMemory) : path_(std::move(path)), inMemory_(inMemory) {}

    std::string path_;
    bool inMemory_;
    QByteArray bytes_;
};

// Draws what the options ask for in the context and writes it to the
// output. Throws ExportFailure: out of memory and every other failure too;
// ExitInterrupted when a stop was asked for (Ctrl+C, Cancel), which leaves
// nothing behind.
void Export(DrawingContext& context, const ExportOptions& options, ExportOutput& output,
            ExportProgress& progress);

// The options' picture as a PNG drawn into memory and read back: the very
// pixels of the file. Throws ExportFailure.
QImage DrawImage(DrawingContext& context, const ExportOptions& options, ExportProgress& progress);
