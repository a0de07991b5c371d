/*
 * Converts pages to and from their text values, with toString as the single source of the
 * spelling.
 */
#include "WorkspacePage.h"

QString toString(WorkspacePage page)
{
    switch (page) {
    case WorkspacePage::prepare:
        return QStringLiteral("prepare");
    case WorkspacePage::sessions:
        return QStringLiteral("sessions");
    case WorkspacePage::sources:
        return QStringLiteral("sources");
    case WorkspacePage::shortcuts:
        return QStringLiteral("shortcuts");
    case WorkspacePage::account:
        return QStringLiteral("account");
    }
    return {};
}

std::optional<WorkspacePage> workspacePageFromString(const QString &text)
{
    // A page is recognised only if it has both an entry in this array and a case in toString.
    for (const auto page : allWorkspacePages)
        if (toString(page) == text)
            return page;
    return std::nullopt;
}

WorkspacePage shownPage(const QString &page)
{
    // "Sources" with a capital fails the exact match and so shows prepare.
    return workspacePageFromString(page).value_or(WorkspacePage::prepare);
}
