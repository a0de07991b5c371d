#pragma once

#include "WorkspacePage.h"

#include <QWidget>

#include <optional>

class AppModel;
class Banner;
class OnboardingView;
class PageButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SymbolButton;

// The whole content of the main window: the guide while the guide or the
// audio setup must show, else the workspace with its header, the error and
// notice banners and the page the model names. Observes the model and keeps
// no state of its own beyond the page widget it shows; a page is built anew
// each time another page is shown and each time the guide gives way to the
// workspace.
class MainView : public QWidget {
    Q_OBJECT

public:
    explicit MainView(AppModel &model, QWidget *parent = nullptr);
    ~MainView() override;

    // The page shown now.
    WorkspacePage page() const { return m_shown.value_or(WorkspacePage::prepare); }
    QWidget *pageWidget() const { return m_page; }
    // The guide while it shows; made anew each time it comes back.
    OnboardingView *guide() const { return m_guide; }

    static constexpr int columnWidth = 850;
    static constexpr int columnPadding = 32;
    static constexpr int columnSpacing = 20;

signals:
    // The screen service published a change the pages show.
    void screenChanged();

private:
    QWidget *buildWorkspace();
    QWidget *buildHeader();
    void syncFace();
    void syncTexts();
    void syncPage();
    // Builds `page` anew in place of the page shown.
    void showPage(WorkspacePage page);
    void syncBanners();
    void showAssistant();
    QWidget *makePage(WorkspacePage page);

    AppModel &m_model;
    QStackedLayout *m_faces;
    OnboardingView *m_guide = nullptr;
    QWidget *m_workspace = nullptr;
    std::vector<PageButton *> m_pageButtons;
    SymbolButton *m_assistant = nullptr;
    Banner *m_error = nullptr;
    Banner *m_notice = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_page = nullptr;
    std::optional<WorkspacePage> m_shown;
};
