#pragma once

#include <QLabel>

// A static of one line: a text too wide for it is shown elided in the middle, so both ends
// of a long path (the folder it starts from, the file name and what follows) stay visible,
// in place of a second line the static has no room for. text() keeps the whole text.
class CElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit CElidedLabel(QWidget* parent);

    // The text as drawn in the label's present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Fits() const;
};
