#pragma once
// The "Method" tab of the off-design page: how the off-design point is found,
// in nine paragraphs.
#include <QStringList>
#include <QWidget>

class MethodTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString heading = QStringLiteral("How the off-design point is found");
    // The nine paragraphs, without their bullets.
    static const QStringList& paragraphs();

    explicit MethodTab(QWidget* parent = nullptr);
};
