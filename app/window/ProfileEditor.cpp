#include "ProfileEditor.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ProfileEditor::ProfileEditor(int textHeight, QWidget *parent)
    : QWidget(parent), m_edit(new QPlainTextEdit(this))
{
    QFont f = m_edit->font();
    f.setPixelSize(14);
    m_edit->setFont(f);
    m_edit->setFrameShape(QFrame::NoFrame);
    // The editor's own background stays hidden: the box behind it shows.
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAutoFillBackground(false);
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // A profile is prose: Tab moves on to the page's next control rather than
    // trapping a keyboard user in the field.
    m_edit->setTabChangesFocus(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_edit);
    setFixedHeight(textHeight + 2 * padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            emit edited(m_edit->toPlainText());
    });
}

QString ProfileEditor::text() const
{
    return m_edit->toPlainText();
}

void ProfileEditor::showText(const QString &text)
{
    if (m_edit->toPlainText() == text)
        return;
    m_showing = true;
    m_edit->setPlainText(text);
    m_showing = false;
}

void ProfileEditor::paintEvent(QPaintEvent *)
{
    // The background fill is barely apart from the card in the light
    // scheme: an edge shows where the box is.
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.controlEdge(), edgeWidth));
    painter.setBrush(theme.background);
    const double inset = edgeWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset,
                            radius - inset);
}
