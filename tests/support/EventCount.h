#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <vector>

// Counts the events of the kinds asked for that reach the widgets watched.
class EventCount : public QObject {
public:
    explicit EventCount(std::initializer_list<QEvent::Type> types) : m_types(types) { }
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (std::ranges::find(m_types, event->type()) != m_types.end())
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QEvent::Type> m_types;
};
