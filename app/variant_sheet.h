// The sheet of variants ("Варианты…"): twelve variants of an L-system with
// chance in its rules, small, at the depth and bend of the window's picture,
// from a given code on; a further button shows the next twelve, a click on
// one has the window draw it. Not modal: the window stays live beside it.
//
// The pictures are the exporter's, drawn by a PictureWorker of the sheet's
// own, never on the window's thread:
//
//   window's thread                        PictureWorker (ThreadCount)
//    showVariants / showNext
//    └─ a batch of twelve ───────────────▶ DrawThumbnail: a DrawingContext and an
//                                          OpenGL context of their own
//    ◀── PictureWorker::ready ──────────── (below the window's priority)
//    └─ the cell's icon; complete() once all twelve are in
#pragma once

#include "core/lsystem.h"
#include "export/options.h"
#include "picture_worker.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QToolButton;

// The exporter's options for a variant's picture: the system fitted to a
// picture of `devicePixels`, lines one window pixel wide at any ratio.
ExportOptions VariantOptions(std::shared_ptr<const LSystem> system, const std::string& code,
                             int depth, double angle, QSize devicePixels, double devicePixelRatio);

class VariantSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int Count = 12;
    static constexpr int Columns = 4;
    // A variant's picture, in logical pixels.
    static constexpr int PictureSide = 96;
    // One: the twelve of the collection's bush at depth 5 take some 140 ms
    // on it on two cores, and two threads gain only a tenth of that, while
    // one leaves the window's drawing a core of a machine of two.
    static constexpr int ThreadCount = 1;

    // A window of its own, above `parent` and closed with it. Destroyed, it
    // stops the drawings and waits for its worker.
    explicit VariantSheet(QWidget* parent);

    // The twelve variants from `first` on: drawn anew unless the sheet shows
    // them already. It does not show the sheet.
    void showVariants(std::shared_ptr<const LSystem> system, const std::string& first, int depth,
                      double angle);
    // The twelve after those shown.
    void showNext();

    // What it shows: the system, its depth, and the cells' codes in order.
    const std::shared_ptr<const LSystem>& system() const { return system_; }
    int depth() const { return depth_; }
    const std::array<std::string, Count>& codes() const { return codes_; }
    // A cell's picture once drawn (null before, or where it could not be).
    const QImage& picture(int cell) const { return pictures_[static_cast<std::size_t>(cell)]; }
    QToolButton* cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }
    QPushButton* nextButton() const { return next_; }
    // All twelve pictures are in.
    bool complete() const { return worker_.idle(); }

signals:
    // A cell was clicked: the window draws that variant.
    void variantChosen(const QString& code);
    // The twelve pictures of the last request are all in.
    void allDrawn();

private:
    void request();
    void showPicture(int cell, const QImage& image);

    std::shared_ptr<const LSystem> system_;
    int depth_ = 1;
    double angle_ = 0.0;
    std::array<std::string, Count> codes_;
    std::array<QImage, Count> pictures_;
    std::array<QToolButton*, Count> cells_{};
    QPushButton* next_ = nullptr;
    QLabel* heading_ = nullptr;
    PictureWorker worker_{ThreadCount};
};
