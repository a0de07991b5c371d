/*
 * Lays out a question field with its controls on a painted band and keeps two overlays over the
 * whole widget. State flows in through sync, which brings the child widgets in line with the given
 * values, and flows out as signals: edits, submissions, focus changes and drags are passed on
 * without being stored here. The overlays stand outside the row layout, so resizeEvent gives them
 * their size and sync their stacking order.
 */
#include "guide/rehearsal/DemoComposer.h"

#include "guide/common/GuideGlyph.h"
#include "guide/rehearsal/DemoControlButton.h"
#include "guide/rehearsal/DemoDragSurface.h"

#include "kit/HexColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// The dashes along the composer's edge; never takes a click.
class DashedOutline : public QWidget {
public:
    explicit DashedOutline(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("guide.composer.outline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr double width = 1.5;
        QPen pen(white(0.7), width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths are in pen widths: 3 on, 4 off.
        pen.setDashPattern({ 3 / width, 4 / width });
        painter.setPen(pen);
        QPainterPath edge;
        // The pen straddles its path, so the path moves in by half the pen, 0.75, to keep the full
        // 1.5 stroke within the widget.
        const double inset = width / 2;
        edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            DemoComposer::outlineRadius, DemoComposer::outlineRadius);
        painter.drawPath(edge);
    }
};

} // namespace

DemoComposer::DemoComposer(QWidget *parent)
    : QWidget(parent), m_arrow(new GuideGlyph(QStringLiteral("arrow.left"), 20, white(0.65), this)),
      m_field(new QLineEdit(this)),
      m_answer(new DemoControlButton(QStringLiteral("guide.composer.answer"), this)),
      m_drag(new DemoDragSurface(this)), m_outline(new DashedOutline(this))
{
    setObjectName(QStringLiteral("guide.composer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    m_arrow->hide();

    m_field->setObjectName(QStringLiteral("guide.composer.field"));
    m_field->setFrame(false);
    QFont font = m_field->font();
    font.setPixelSize(16);
    m_field->setFont(font);
    QPalette colors = m_field->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Qt::white);
    colors.setColor(QPalette::PlaceholderText, white(0.55));
    // The disabled text colour is set explicitly, so a typed question dims to the placeholder's
    // strength when a step closes the field.
    colors.setColor(QPalette::Disabled, QPalette::Text, white(0.55));
    colors.setColor(QPalette::Disabled, QPalette::PlaceholderText, white(0.55));
    m_field->setPalette(colors);
    // QLineEdit has no signal for focus coming or going, so eventFilter watches the field's events
    // for it.
    m_field->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so the text written by sync is
    // not reported back as a new question.
    connect(m_field, &QLineEdit::textEdited, this, &DemoComposer::questionEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &DemoComposer::submitted);
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    // Return in the field and a click on the control end in the same signal, so a listener can't
    // tell them apart.
    connect(m_answer, &QAbstractButton::clicked, this, &DemoComposer::submitted);
    row->addWidget(m_answer, 0, Qt::AlignVCenter);

    connect(m_drag, &DemoDragSurface::dragChanged, this, &DemoComposer::dragChanged);
    connect(m_drag, &DemoDragSurface::dragEnded, this, &DemoComposer::dragEnded);
    connect(m_drag, &DemoDragSurface::dragCancelled, this, &DemoComposer::dragCancelled);
    m_drag->hide();
    m_outline->hide();
}

void DemoComposer::sync(const DemoComposerState &state, const QString &question, bool focused)
{
    m_arrow->setVisible(state.arrow);
    if (m_field->placeholderText() != state.placeholder)
        m_field->setPlaceholderText(state.placeholder);
    m_field->setAccessibleName(state.fieldLabel);
    // Enabling comes before the focus step below, because a disabled widget refuses setFocus.
    m_field->setEnabled(state.fieldEnabled);
    // setText moves the cursor to the end and drops the undo history. Writing only a differing
    // text leaves the cursor alone when the user's own edit comes back through sync.
    if (m_field->text() != question)
        m_field->setText(question);
    // Moving the focus here can emit focusChanged through eventFilter while sync is still running,
    // so a listener must cope with being called from inside it. The hasFocus checks keep a
    // repeated sync from moving it again.
    if (focused && state.fieldEnabled && !m_field->hasFocus())
        m_field->setFocus(Qt::ShortcutFocusReason);
    else if (!focused && m_field->hasFocus())
        m_field->clearFocus();
    m_answer->sync(state.answer);

    m_drag->setAccessibleName(state.dragLabel);
    // Hiding the surface in the middle of a drag makes it emit dragCancelled, which is passed on
    // before this call returns.
    m_drag->setVisible(state.dragSurface);
    m_drag->raise();
    m_outlined = state.outlined;
    m_outline->setVisible(state.outlined);
    // Raised after the drag surface, so the dashes end up on top; the outline lets mouse events
    // through, so presses still reach the surface beneath.
    m_outline->raise();
}

bool DemoComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn)
        emit focusChanged(true);
    else if (watched == m_field && event->type() == QEvent::FocusOut)
        emit focusChanged(false);
    // The filter only observes: the event goes on to the field, which still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void DemoComposer::paintEvent(QPaintEvent *)
{
    QColor band = colorFromHex(0x777B82);
    band.setAlphaF(0.74);
    QPainter(this).fillRect(rect(), band);
}

void DemoComposer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_drag->setGeometry(rect());
    m_outline->setGeometry(rect());
}
