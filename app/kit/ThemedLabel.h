#pragma once

#include <QLabel>

// A plain-text label in one of the theme's colours, following the scheme
// of its root. Outside text is never read as markup here.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    enum class Role { text, secondary, accent, warning };

    explicit ThemedLabel(Role role = Role::text, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    void setRole(Role role);
    // Sets the text only when it differs, so a selection survives a redraw.
    void showText(const QString &text);
    // The system font at `pixelSize`, with `weight`.
    void setFontSize(int pixelSize, QFont::Weight weight = QFont::Normal);

    // A label that wraps and takes the width of its column, as the pages' texts do.
    static ThemedLabel *wrapping(Role role, int pixelSize, QWidget *parent,
                                 QFont::Weight weight = QFont::Normal);

protected:
    void changeEvent(QEvent *event) override;

private:
    void follow();
    void alignToLeadingEdge();

    Role m_role;
};

QString toString(ThemedLabel::Role role);
