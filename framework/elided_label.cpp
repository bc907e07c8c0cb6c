#include "framework/elided_label.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

CElidedLabel::CElidedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
}

bool CElidedLabel::Fits() const {
    // With a buddy the label draws "&D" as an underlined D.
    QString drawn = text();
    if (buddy()) drawn.replace(QRegularExpression("&(.)"), "\\1");
    return fontMetrics().horizontalAdvance(drawn) <= contentsRect().width();
}

QString CElidedLabel::ShownText() const {
    if (Fits()) return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void CElidedLabel::paintEvent(QPaintEvent* event) {
    // A text that fits is drawn by the label itself, with its mnemonic.
    if (Fits()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
