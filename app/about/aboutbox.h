// The About box: the program's picture and name, a note on the controls and
// an acknowledge button. It is all layout; it has no behaviour of its own.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

class AboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The parts, in the order of the dialog's tab chain.
    QFrame* panel() const { return panel_; }
    QLabel* picture() const { return picture_; }
    QLabel* title() const { return title_; }
    QPlainTextEdit* note() const { return note_; } // the note on the controls
    QPushButton* okButton() const { return okButton_; }

protected:
    void showEvent(QShowEvent* event) override; // centres the box on the screen

private:
    QFrame* panel_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* title_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* okButton_ = nullptr;
};
