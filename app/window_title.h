// The main window's title, composed in one place: the program's name and,
// after it, at most one addition, the first of these that holds:
//
//   a long drawing's progress   "Узорград — 37 %"
//   a passing note              "Узорград — сглаживание недоступно", for a few seconds
//   endless zoom's level        "Узорград — уровень 12", the deepest the last picture reached
//   the variant on screen       "Узорград — вариант KTX", for an L-system with chance in it
//
// The window tells it what holds; it sets the title whenever that changes
// what the title says, and never otherwise.
#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWidget;

class WindowTitle final : public QObject {
    Q_OBJECT

public:
    // Sets `window`'s title to the program's name; a child of the window.
    explicit WindowTitle(QWidget& window);

    // "Узорград", in the window's language.
    static QString name();

    // A long drawing has come `percent` of its way; ended by endProgress.
    void setProgress(int percent);
    void endProgress();
    bool showsProgress() const { return percent_ >= 0; }

    // The program cannot smooth its lines: said for a few seconds, once.
    void noteNoSmoothing();

    // The deepest level of endless zoom's last picture; 0 out of endless zoom.
    void setLevel(int deepest);

    // The variation code of the L-system on screen (core/variation.h); empty
    // where the picture has no chance in it.
    void setVariation(const QString& code);

    // How long a note stays.
    static constexpr int NoteMs = 5000;

private:
    QString composed() const;
    void update();

    QWidget& window_;
    int percent_ = -1;
    QString note_; // with %1 for the name; empty when none is shown
    QTimer* noteTimer_ = nullptr;
    bool notedNoSmoothing_ = false;
    int level_ = 0;
    QString variation_;
};
