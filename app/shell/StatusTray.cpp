/*
 * Shows a StatusMenuModel as a system tray icon with a menu and reports clicks as signals. show
 * builds the menu entries and then calls refresh, which fills in their texts and states; later
 * changes need only refresh. Entries and model rows are matched by index. The icon image is
 * painted in memory and replaced only when the recording state flips.
 */
#include "shell/StatusTray.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int iconSize = 64;

// Menu texts mark their shortcut letter with "&"; the titles mean the sign.
QString menuText(const QString &title)
{
    // "Stop & save" becomes "Stop && save", which the menu displays with a single sign. The copy
    // is needed because replace changes the string in place.
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

StatusTray::StatusTray(QIcon brand, QObject *parent) : QObject(parent), m_brand(std::move(brand))
{
    m_menu.setObjectName(QStringLiteral("status.menu"));
    // The icon does not take ownership of the menu, which remains a member of this object.
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double click or the request for the context menu, are
                // not passed on.
                if (reason == QSystemTrayIcon::Trigger)
                    emit activated();
            });
}

// Meant to be called once: a second call would append a second set of rows to the menu.
void StatusTray::show(const StatusMenuModel &model)
{
    for (const StatusMenuRow &row : model.rows) {
        // The menu owns these entries; m_rows only points to them. Texts stay empty until the
        // refresh below.
        QAction *action = row.separator ? m_menu.addSeparator() : m_menu.addAction(QString());
        if (row.action) {
            const StatusMenuAction chosen = *row.action;
            action->setObjectName(QStringLiteral("status.") + toString(chosen));
            connect(action, &QAction::triggered, this,
                    [this, chosen] { emit actionChosen(chosen); });
        }
        // Separators are stored too, so that an index in m_rows equals the index in the model.
        m_rows.append(action);
    }
    // Set to the opposite of the wanted state, so that refresh sees a change and draws the first
    // icon before it is shown.
    m_recording = !model.recording;
    refresh(model);
    m_icon.show();
}

void StatusTray::refresh(const StatusMenuModel &model)
{
    for (qsizetype i = 0; i < m_rows.size() && i < model.rows.size(); ++i) {
        const StatusMenuRow &row = model.rows.at(i);
        QAction *action = m_rows.at(i);
        if (row.separator)
            continue;
        if (action->text() != menuText(row.title))
            action->setText(menuText(row.title));
        action->setEnabled(row.enabled);
        action->setCheckable(row.checkable);
        // Setting the check mark from code emits toggled but not triggered, so a refresh is never
        // mistaken for a user's choice.
        action->setChecked(row.checked);
    }
    m_icon.setToolTip(model.tooltip);
    if (m_recording != model.recording) {
        m_recording = model.recording;
        m_icon.setIcon(QIcon(QPixmap::fromImage(iconImage(m_brand, m_recording, iconSize))));
    }
}

QImage StatusTray::iconImage(const QIcon &brand, bool recording, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!brand.isNull()) {
        brand.paint(&painter, image.rect());
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2f, 0x6f, 0xeb));
        painter.drawRoundedRect(image.rect(), size * 0.22, size * 0.22);
        QPainterPath letter;
        QFont font;
        font.setBold(true);
        font.setPixelSize(size * 3 / 5);
        letter.addText(0, 0, font, QStringLiteral("T"));
        // The glyph is laid out at the origin, then moved by the distance between its own centre
        // and the image's, which centres it whatever the font's metrics.
        const QRectF bounds = letter.boundingRect();
        painter.setBrush(Qt::white);
        painter.drawPath(letter.translated(image.rect().center() - bounds.center()));
    }
    if (recording) {
        // At size 64 the dot is 24.32 wide and starts at x = 38.68, y = 1, in the top right
        // corner.
        const qreal dot = size * 0.38;
        painter.setPen(QPen(Qt::white, size * 0.05));
        painter.setBrush(QColor(0xe5, 0x39, 0x35));
        painter.drawEllipse(QRectF(size - dot - 1, 1, dot, dot));
    }
    return image;
}
