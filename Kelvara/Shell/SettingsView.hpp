#pragma once
// Content of the settings window: the unit system in which every page shows
// engineering values. A choice is stored at once.
#include <QWidget>

class QButtonGroup;
class QRadioButton;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(QWidget* parent = nullptr);

    // The radio button of each stored value, in the order "SI", "US customary".
    QRadioButton* siButton() const { return m_si; }
    QRadioButton* usButton() const { return m_us; }

private:
    // Shows the stored "unitSystem"; a text that is no unit system selects none.
    void showStored();

    QButtonGroup* m_group = nullptr;
    QRadioButton* m_si = nullptr;
    QRadioButton* m_us = nullptr;
};
