#include "picture_actions.h"

#include "angle_animation.h"
#include "animation_dialog.h"
#include "glsurface.h"
#include "mainwindow.h"
#include "picture.h"
#include "save_progress_window.h"
#include "save_queue.h"
#include "savedialog.h"
#include "window_title.h"
#include "core/draw_state.h"
#include "export/export_status.h"
#include "render/fractals.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// The largest SVG saved to a file, and put on the clipboard.
constexpr std::uint64_t SavedSvgLimit = std::uint64_t{1} << 30;
constexpr std::uint64_t CopiedSvgLimit = DefaultMaxSvgBytes;

} // namespace

PictureActions::PictureActions(MainWindow& window)
    : window_(window), saves_(std::make_unique<SaveQueue>())
{
    progressWindow_ = new SaveProgressWindow(
        *saves_, [this] { return closeWhenSaved_; }, &window);
    connect(saves_.get(), &SaveQueue::failed, this,
            [this](const QString& path, const QString& reason, bool animation) {
                const QString what =
                    animation ? tr("Анимация не сохранена.") : tr("Рисунок не сохранён.");
                //: The file a background save could not write, and why
                showFailure(what, tr("Файл: %1\n%2").arg(QDir::toNativeSeparators(path), reason));
                // Waiting to close, the program stays open: the file the user
                // waited for is not there.
                closeWhenSaved(false);
            });
    connect(saves_.get(), &SaveQueue::saved, this,
            [](const QString& path) { RememberSaveFolder(QFileInfo(path).absolutePath()); });
    connect(saves_.get(), &SaveQueue::copied, this, [](const QImage& image, const QByteArray& svg) {
        auto mime = std::make_unique<QMimeData>();
        // The SVG and, for programs that take no SVG, the same picture as PNG.
        if (!svg.isEmpty())
            mime->setData(QStringLiteral("image/svg+xml"), svg);
        mime->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(mime.release()); // the clipboard owns it
    });
    connect(saves_.get(), &SaveQueue::copyFailed, this,
            [this](const QString& reason) { showFailure(tr("Рисунок не скопирован."), reason); });
    connect(saves_.get(), &SaveQueue::allDone, this, [this] {
        if (closeWhenSaved_)
            window_.close();
    });
}

PictureActions::~PictureActions() = default;

void PictureActions::askToSave() { ask(PictureAction::Save); }
void PictureActions::askToCopy() { ask(PictureAction::Copy); }
void PictureActions::askToCopySvg() { ask(PictureAction::CopySvg); }

// The sweep playing, from the end it left to the end it is heading for; or,
// with nothing playing, from the bar's angle to the end playing would head for.
void PictureActions::askToSaveAnimation()
{
    const QScrollBar& bar = *window_.angleBar();
    AngleAnimation& animation = *window_.animation();
    const int low = bar.minimum();
    const int high = bar.maximum();
    const bool up = animation.movingUp();
    const int from = animation.isPlaying() ? (up ? low : high) : bar.value();
    const int to = up ? high : low;
    animation.stop();
    const int divisor = window_.drawing().State.AngleDivisor;
    const auto angle = [&bar, divisor](int position) {
        return static_cast<double>(position - bar.maximum() / divisor);
    };
    // As many frames as the window shows at 25 a second, the first and the last included.
    const double share = high > low ? std::abs(to - from) / static_cast<double>(high - low) : 0.0;
    const double seconds = share * AngleAnimation::SweepMs / 1000.0;
    const int frames = static_cast<int>(std::lround(seconds * DefaultFps)) + 1;
    sweep_ = {
        .from = angle(from), .to = angle(to), .frames = std::clamp(frames, 2, MaxAnimationFrames)};
    ask(PictureAction::SaveAnimation);
}

void PictureActions::ask(PictureAction action)
{
    waiting_ = action; // the last one asked for, if several wait
    runWaiting();
}

void PictureActions::runWaiting()
{
    const DrawingContext& drawing = window_.drawing();
    if (waiting_ == PictureAction::None || drawing.State.Busy || asking_)
        return;
    const ShownPicture shown = PictureOnScreen(drawing, window_.surface()->devicePixelRatio());
    if (!window_.showsWhole(shown)) {
        window_.paintNow();
        return;
    }
    const PictureAction action = std::exchange(waiting_, PictureAction::None);
    if (ViewIsEmpty(drawing.State) || !shown.fractal) {
        QApplication::beep(); // no picture to keep
        return;
    }
    switch (action) {
    case PictureAction::Save: save(shown); break;
    case PictureAction::Copy: copy(shown, false); break;
    case PictureAction::CopySvg: copy(shown, true); break;
    case PictureAction::SaveAnimation: saveAnimation(shown); break;
    case PictureAction::None: break;
    }
    // The panel again as it was, whatever a dialog covered.
    window_.requestRepaint();
}

void PictureActions::save(const ShownPicture& shown)
{
    SaveChoice choice;
    {
        const QScopedValueRollback<bool> dialog(asking_, true);
        if (!AskWhereToSave(&window_, shown, choice))
            return;
    }
    // Everything the save draws is taken now, as the dialog is answered; its
    // folder is remembered once it is saved.
    if (choice.format == OutputFormat::Png)
        saves_->add(withTuning(Smoothed(PngOptions(shown, choice.size), window_.smoothing())),
                    choice.path);
    else
        saves_->add(SvgOptions(shown, SavedSvgLimit), choice.path);
}

void PictureActions::saveAnimation(const ShownPicture& shown)
{
    if (sweep_.from == sweep_.to || !shown.fractal->UsesAngle) {
        QApplication::beep(); // the bar has nowhere to go, or does not bend this fractal
        return;
    }
    AnimationChoice choice;
    {
        const QScopedValueRollback<bool> dialog(asking_, true);
        if (!AskWhereToSaveAnimation(&window_, shown, sweep_.frames, choice))
            return;
    }
    ExportOptions o = withTuning(Smoothed(PngOptions(shown, choice.size), window_.smoothing()));
    o.format = choice.format;
    o.angle = sweep_.from;
    o.angleTo = sweep_.to;
    o.frames = choice.frames;
    saves_->add(o, choice.path);
}

void PictureActions::copy(const ShownPicture& shown, bool svg)
{
    const bool smooth = window_.smoothing();
    if (svg) // beside it, the panel's device pixels without the frame
        saves_->addCopy(SvgOptions(shown, CopiedSvgLimit),
                        withTuning(Smoothed(PngOptions(shown, shown.deviceSize), smooth)));
    else
        saves_->addCopy(withTuning(Smoothed(PanelOptions(shown), smooth)));
}

ExportOptions PictureActions::withTuning(ExportOptions options) const
{
    options.tuning = tuning_;
    return options;
}

bool PictureActions::letWindowClose()
{
    if (saves_->savesPending() && !askAboutRunningSaves())
        return false;
    saves_->abandon(); // copies, or the saves the user gave up
    progressWindow_->hide();
    return true;
}

// Asked once per close: wait for the saves (the window stays open, usable,
// and closes when the last has ended), abandon them (nothing of them is
// left), or go on without closing.
bool PictureActions::askAboutRunningSaves()
{
    QMessageBox box(QMessageBox::Question, WindowTitle::name(), tr("Рисунок ещё сохраняется…"),
                    QMessageBox::NoButton, &window_);
    box.setObjectName(QStringLiteral("SavesRunning"));
    box.setInformativeText(tr("Дождаться, пока рисунки сохранятся, и закрыть программу потом, "
                              "или бросить их? От брошенного рисунка не остаётся файла."));
    QPushButton* wait = box.addButton(tr("Дождаться"), QMessageBox::AcceptRole);
    wait->setObjectName(QStringLiteral("WaitForSaves"));
    QPushButton* abandon = box.addButton(tr("Бросить"), QMessageBox::DestructiveRole);
    abandon->setObjectName(QStringLiteral("AbandonSaves"));
    QPushButton* stay = box.addButton(tr("Не закрывать"), QMessageBox::RejectRole);
    stay->setObjectName(QStringLiteral("KeepOpen"));
    box.setDefaultButton(wait);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == stay || !box.clickedButton())
        return false;
    if (!saves_->savesPending() || box.clickedButton() == abandon)
        return true; // they ended while the question was open, or are given up
    closeWhenSaved(true);
    return false;
}

void PictureActions::closeWhenSaved(bool on)
{
    if (closeWhenSaved_ == on)
        return;
    closeWhenSaved_ = on;
    progressWindow_->update();
}

// Not modal, and it leaves the keyboard where it was: the user goes on with
// whatever they were doing.
void PictureActions::showFailure(const QString& what, const QString& detail)
{
    auto* box =
        new QMessageBox(QMessageBox::Warning, WindowTitle::name(), what, QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("PictureFailure"));
    box->setInformativeText(detail);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
}
