#pragma once
// One line of text that shrinks its font, down to a given share of its
// size, to fit the width it has, and is cut with an ellipsis only after that.
#include <QString>
#include <QWidget>

class FittedLabel : public QWidget {
    Q_OBJECT
public:
    explicit FittedLabel(const QString& text = QString(), double minimumScale = 0.7, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setAlignment(Qt::Alignment alignment);

    // The point-size factor (minimumScale … 1) the text is drawn at in `width`.
    double scaleFor(int width) const;
    // Whether the text is drawn whole (perhaps shrunk) at the current width,
    // rather than cut with an ellipsis.
    bool showsWholeText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont drawnFont() const;

    QString m_text;
    double m_minimumScale;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
