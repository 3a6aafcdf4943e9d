// The picture's items at the end of "Фрактал": "Сохранить рисунок…",
// "Сохранить анимацию…", "Копировать рисунок" and "Копировать как SVG". Each
// acts on the picture when it is complete: asked for during a drawing, it
// waits for the drawing's end (the last one asked for, if several wait).
// Then it takes the picture the panel shows, asks where to save it if it is
// a save, and hands it to the background queue (save_queue.h): saves and
// copies alike are drawn there, on the queue's thread, while the window goes
// on. A copy reaches the clipboard when it is done.
//
// It owns the queue, its progress window and the one rule for closing while
// saves run: the window's close command asks whether to wait for them (the
// window stays open and closes when the last has ended, unless one fails) or
// to abandon them.
#pragma once

#include "export/options.h"

#include <QObject>
#include <QString>

#include <memory>

class MainWindow;
class SaveProgressWindow;
class SaveQueue;
struct ShownPicture;

// The picture items, as they wait for a drawing's end.
enum class PictureAction { None, Save, Copy, CopySvg, SaveAnimation };

class PictureActions final : public QObject {
    Q_OBJECT

public:
    // The actions of `window`, which owns them.
    explicit PictureActions(MainWindow& window);
    // The saves still running are abandoned: their unfinished files removed.
    ~PictureActions() override;

    void askToSave();
    void askToSaveAnimation(); // the sweep the angle bar would play, as a GIF or WebP
    void askToCopy();
    void askToCopySvg();

    // The action waiting for the drawing's end, if any.
    PictureAction waiting() const { return waiting_; }
    // Escape cut the drawing short: nothing waits for it any more.
    void dropWaiting() { waiting_ = PictureAction::None; }
    // Runs the waiting action once no drawing runs and the panel shows the
    // picture of the drawing state whole; otherwise the end of the drawing,
    // or of the paint that makes the picture whole, calls again.
    void runWaiting();
    // A file dialog of these actions is open.
    bool asking() const { return asking_; }

    // The window's close command: true if the window may close now (no save
    // runs, or the user abandoned them); false if it stays open, to wait for
    // them or because the user chose not to close.
    bool letWindowClose();

    // The pictures drawn in the background, and the window that shows them.
    SaveQueue* saveQueue() const { return saves_.get(); }
    SaveProgressWindow* progressWindow() const { return progressWindow_; }

    // How the exporter draws the saved and copied PNGs: its own choices,
    // unless a test asks for another way.
    void setExportTuning(const ExportTuning& tuning) { tuning_ = tuning; }

private:
    void ask(PictureAction action);
    void save(const ShownPicture& shown);
    void saveAnimation(const ShownPicture& shown);
    void copy(const ShownPicture& shown, bool svg);
    ExportOptions withTuning(ExportOptions options) const;
    bool askAboutRunningSaves(); // true: close now
    void closeWhenSaved(bool on);
    void showFailure(const QString& what, const QString& detail);

    MainWindow& window_;
    PictureAction waiting_ = PictureAction::None;
    bool asking_ = false;
    // The sweep "Сохранить анимацию…" saves: angles and frames, taken when asked.
    struct Sweep {
        double from = 0.0;
        double to = 0.0;
        int frames = 2;
    } sweep_;
    std::unique_ptr<SaveQueue> saves_;
    SaveProgressWindow* progressWindow_ = nullptr; // a tool window of the main one
    bool closeWhenSaved_ = false;                  // "Дождаться" was the answer
    ExportTuning tuning_;
};
