/*
 * Runs one export from checked options to finished bytes. Export prepares the drawing state,
 * estimates the drawing, opens the output and hands all of it to the format's exporter; on the way
 * out it turns standard exceptions into ExportFailure. DrawImage goes through the same path in
 * memory and decodes the PNG it gets.
 */
#include "exporter.h"

#include "animation_export.h"
#include "drawing.h"
#include "export_status.h"
#include "output_file.h"
#include "png_export.h"
#include "svg_export.h"
#include "render/drawing_context.h"

#include <exception>
#include <new>

void Export(DrawingContext& context, const ExportOptions& options, ExportOutput& output,
            ExportProgress& progress)
{
    try {
        SetUpDrawState(context, options);
        EstimateDrawing(context, options); // refuses a drawing beyond the budget, before anything
        OutputFile out =
            output.InMemory() ? OutputFile::InMemory("memory") : OutputFile::Create(output.Path());
        switch (options.format) {
        case OutputFormat::Png: ExportPng(context, options, out, progress); break;
        case OutputFormat::Svg: ExportSvg(context, options, out, progress); break;
        case OutputFormat::Gif:
        case OutputFormat::Webp: ExportAnimation(context, options, out, progress); break;
        }
        if (output.InMemory()) {
            const std::string& bytes = out.Bytes();
            // The size is passed along, so zero bytes inside a picture are kept; the bytes are
            // copied because `out` ends with this block.
            output.bytes_ = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
    } catch (const ExportFailure&) {
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too, so its handler has to stand before the general one.
        throw ExportFailure{ExitFailed, "out of memory"};
    } catch (const std::exception& e) {
        throw ExportFailure{ExitFailed, e.what()};
    }
}

QImage DrawImage(DrawingContext& context, const ExportOptions& options, ExportProgress& progress)
{
    // A copy, so that options asking for a GIF, say, still give a single PNG here.
    ExportOptions png = options;
    png.format = OutputFormat::Png;
    ExportOutput output = ExportOutput::ToMemory();
    Export(context, png, output, progress);
    const QImage image = QImage::fromData(output.Bytes(), "PNG");
    if (image.isNull())
        throw ExportFailure{ExitFailed, "cannot read the picture back"};
    // RGBX keeps four bytes a pixel but treats the fourth as opaque.
    return image.convertToFormat(options.transparent ? QImage::Format_RGBA8888
                                                     : QImage::Format_RGBX8888);
}
