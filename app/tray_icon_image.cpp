#include "app/tray_icon_image.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace quorvel::app {

namespace {

QString ImageFile(TrayState state) {
    switch (state) {
        case TrayState::Clean:
        case TrayState::Skipped: return QStringLiteral(":/icons/tray-clean.svg");
        case TrayState::Running: return QStringLiteral(":/icons/tray-running.svg");
        case TrayState::RecordErrors: return QStringLiteral(":/icons/tray-errors.svg");
        case TrayState::NotRun: return QStringLiteral(":/icons/tray-not-run.svg");
    }
    return {};
}

}  // namespace

QIcon TrayIconImage(TrayState state) {
    // Rendered here rather than through an icon engine plugin, so that nothing depends on which
    // plugins are installed beside the Qt libraries.
    QSvgRenderer renderer(ImageFile(state));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap image(size, size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

}  // namespace quorvel::app
