// The About box. (Being written.)
#pragma once

#include <QDialog>

class TAboutBox final : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};
