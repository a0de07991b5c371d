// A screen reader reads a scroll area's children by the index it read a
// moment before; between the two reads a scroll bar may hide.

#include "kit/ScrollAreaAccessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

TEST(ScrollAreaAccessibility, aChildReadAfterItsScrollBarHidIsNoneAndTheRestStayInPlace)
{
    installScrollAreaAccessibility();
    QScrollArea area;
    area.resize(200, 100);
    auto *content = new QWidget;
    content->setMinimumHeight(400);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.show();
    QApplication::processEvents();
    ASSERT_TRUE(area.verticalScrollBar()->isVisible());

    QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->role(), QAccessible::Client);
    ASSERT_EQ(reading->childCount(), 2);
    QAccessibleInterface *viewport = reading->child(0);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->object(), area.viewport());
    QAccessibleInterface *bar = reading->child(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->object(), area.verticalScrollBar()->parentWidget());
    EXPECT_EQ(reading->indexOfChild(bar), 1);
    EXPECT_EQ(bar->parent()->object(), &area);

    // The content now fits: the bar hides, and the index read before it did
    // names no child.
    content->setMinimumHeight(0);
    QApplication::processEvents();
    ASSERT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(reading->childCount(), 1);
    EXPECT_EQ(reading->child(1), nullptr);
    EXPECT_EQ(reading->child(-1), nullptr);
    EXPECT_EQ(reading->child(0), viewport);
    EXPECT_EQ(reading->indexOfChild(viewport), 0);
}

TEST(ScrollAreaAccessibility, aTextFieldKeepsQtsOwnReading)
{
    installScrollAreaAccessibility();
    QTextEdit field;
    QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->role(), QAccessible::EditableText);
    EXPECT_NE(reading->textInterface(), nullptr);
}
