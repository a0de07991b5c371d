#pragma once

#include "WorkspacePage.h"

#include <QWidget>

#include <optional>

class AppModel;
class Banner;
class PageButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SymbolButton;

// The whole content of the main window: the guide while the guide or the
// audio setup must show, else the workspace with its header, the error and
// notice banners and the page the model names. Observes the model and keeps
// no state of its own beyond the page widget it shows; a page is built anew
// each time another page is shown.
class MainView : public QWidget {
    Q_OBJECT

public:
    explicit MainView(AppModel &model, QWidget *parent = nullptr);
    ~MainView() override;

    // The page shown now.
    WorkspacePage page() const { return m_shown.value_or(WorkspacePage::prepare); }
    QWidget *pageWidget() const { return m_page; }

    static constexpr int columnWidth = 850;
    static constexpr int columnPadding = 32;
    static constexpr int columnSpacing = 20;

signals:
    // The screen service published a change the pages show.
    void screenChanged();
    // The Library's "View example" and the Account page's "Replay tutorial"
    // were pressed; the guide's operations answer them.
    void exampleRequested();
    void tutorialReplayRequested();

private:
    QWidget *buildWorkspace();
    QWidget *buildHeader();
    void syncFace();
    void syncTexts();
    void syncPage();
    void syncBanners();
    void showAssistant();
    QWidget *makePage(WorkspacePage page);

    AppModel &m_model;
    QStackedLayout *m_faces;
    QWidget *m_guide;
    QWidget *m_workspace = nullptr;
    std::vector<PageButton *> m_pageButtons;
    SymbolButton *m_assistant = nullptr;
    Banner *m_error = nullptr;
    Banner *m_notice = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_page = nullptr;
    std::optional<WorkspacePage> m_shown;
};
