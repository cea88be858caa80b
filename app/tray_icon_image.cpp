#include "app/tray_icon_image.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace quorvel::app {

QIcon TrayIconImage() {
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x5F, 0x9F));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(1, 1, 30, 30, 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    painter.end();
    return QIcon(image);
}

}  // namespace quorvel::app
