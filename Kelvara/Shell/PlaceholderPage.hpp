#pragma once
// Stands in the detail column for a page that the application does not have
// yet, so the sidebar already shows every page in its place.
#include "Kelvara/Shell/AppModule.hpp"

#include <QWidget>

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString notBuiltText = QStringLiteral("This page is not built yet");

    explicit PlaceholderPage(AppModule module, QWidget* parent = nullptr);

    AppModule module() const { return m_module; }

private:
    AppModule m_module;
};
