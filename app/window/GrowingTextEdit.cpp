#include "GrowingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

GrowingTextEdit::GrowingTextEdit(int pixelSize, int minimumTextHeight, QWidget *parent)
    : QPlainTextEdit(parent), m_minimumTextHeight(minimumTextHeight)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as everywhere else: a field that
    // kept it would trap a keyboard user.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!m_showing)
            emit edited(toPlainText());
    });
    fitHeight();
}

void GrowingTextEdit::showText(const QString &text)
{
    if (toPlainText() == text)
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

QSize GrowingTextEdit::sizeHint() const
{
    // A plain-text document counts its height in lines.
    const int lines = std::max(1, static_cast<int>(std::ceil(document()->size().height())));
    const int height = lines * fontMetrics().lineSpacing();
    return { QPlainTextEdit::sizeHint().width(), std::max(m_minimumTextHeight, height) + 2 };
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The width decides where lines wrap, and so the height.
    fitHeight();
}

void GrowingTextEdit::fitHeight()
{
    const int wanted = sizeHint().height();
    if (height() != wanted)
        setFixedHeight(wanted);
}
