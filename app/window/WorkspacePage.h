#pragma once

#include <QString>

#include <array>
#include <optional>

// The main window's pages, in the order of the header's buttons.
enum class WorkspacePage { prepare, sessions, sources, shortcuts, account };

inline constexpr std::array<WorkspacePage, 5> allWorkspacePages {
    WorkspacePage::prepare,   WorkspacePage::sessions, WorkspacePage::sources,
    WorkspacePage::shortcuts, WorkspacePage::account,
};

QString toString(WorkspacePage page);
// Only the exact page value names a page.
std::optional<WorkspacePage> workspacePageFromString(const QString &text);
// The page shown for the model's page value: Prepare for any value it does
// not know.
WorkspacePage shownPage(const QString &page);
