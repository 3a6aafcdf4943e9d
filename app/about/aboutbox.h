// The About box: the program's picture and name, a note on the controls and
// an acknowledge button. It is all layout; it has no behaviour of its own.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

class TAboutBox final : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The parts, in the order of the dialog's tab chain.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override; // centres the box on the screen
};
