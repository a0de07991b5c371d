/*
 * Paints a row entirely by itself, without calling the base class, so selection and hover leave no
 * mark. No row stores a checked state: the code is compared with the model's locale at every
 * paint.
 */
#include "LanguageRowDelegate.h"

#include "LanguageListModel.h"
#include "ToolbarGlyph.h"

#include "model/AppModel.h"

#include <QPainter>

#include <algorithm>

LanguageRowDelegate::LanguageRowDelegate(const AppModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void LanguageRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QRect inner = option.rect.adjusted(padding, padding, -padding, -padding);
    const QColor color = option.palette.color(QPalette::Text);
    const bool current = index.data(LanguageListModel::CodeRole).toString() == m_model.locale();
    const int side = ToolbarGlyph::outlineSide;
    QRect name = inner;
    if (current) {
        // QRect's right() is inclusive, so the added 1 makes the check end exactly on the last
        // column of the padded area.
        const QRect check(inner.right() - side + 1, inner.center().y() - side / 2, side, side);
        ToolbarGlyph::paint(*painter, QStringLiteral("checkmark"), check, color, Qt::LeftToRight);
        // The name gives up room only in the current row, so a long name is cut with an ellipsis
        // before it reaches the check.
        name.setRight(check.left() - padding);
    }
    // The view uses one painter for its rows, so the pen and font must not leak into the next.
    painter->save();
    painter->setPen(color);
    painter->setFont(option.font);
    painter->drawText(
        name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, name.width()));
    painter->restore();
}

QSize LanguageRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Each row reserves height for the check whether it has one or not, so choosing another
    // language moves nothing.
    return { option.rect.width(),
             std::max(option.fontMetrics.height(), ToolbarGlyph::outlineSide) + 2 * padding };
}
