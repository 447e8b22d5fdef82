#include "Kelvara/Common/FocusedWheel.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

bool takesWheel(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            // The default wheel focus would give the picker the focus on the
            // first turn and so let it take the rest.
            if (takesWheel(widget) && widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (takesWheel(widget) && !widget->hasFocus()) {
                // Ignored, the turn is handed on to the widgets around it.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void FocusedWheel::install()
{
    static QPointer<QObject> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || (installed && installed->parent() == application)) return;
    installed = new Filter(application);
    application->installEventFilter(installed);
}
