#pragma once
// A word-wrapped label with the tight line spacing the windows were laid out for. Japanese
// fonts on most systems add a generous leading; at that leading the texts would not fit the
// places they were designed into. Shows text as written, never as markup.

#include <QWidget>

class WrappedText : public QWidget {
    Q_OBJECT
public:
    explicit WrappedText(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // Distance between two lines, in pixels.
    int lineSpacing() const;
    // Height the text needs at the current width.
    int neededHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
