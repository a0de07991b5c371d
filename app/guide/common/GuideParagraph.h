#pragma once

#include <QLabel>

// A wrapping text of the guide with extra space between its lines: white at
// an opacity, in the system font at a pixel size, read in the widget's
// layout direction whatever letter it begins with. Takes plain text, which
// it escapes, or rich text that was built from escaped text.
class GuideParagraph : public QLabel {
    Q_OBJECT

public:
    GuideParagraph(int pixelSize, QFont::Weight weight, double opacity, int lineGap,
                   QWidget *parent = nullptr);

    void showPlainText(const QString &text);
    void showHtml(const QString &html);
    // The text as it was given, before the line spacing was added.
    QString source() const { return m_source; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void present();

    int m_lineGap;
    QString m_source;
};
