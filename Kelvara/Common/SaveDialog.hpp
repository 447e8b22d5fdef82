#pragma once
// Where the user wants an export saved, and writing it whole or not at all.
//
// The save dialog is replaceable so that tests can script the user's answer;
// by default it is the desktop's modal save dialog, opened in the Documents
// folder with the proposed name.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct SaveRequest {
    QString proposedName;  // "Kelvara-rotor.png"
    QString filter;        // "PNG image (*.png)"
};

using SaveChooser = std::function<std::optional<QString>(QWidget* parent, const SaveRequest& request)>;

// The chosen path, or nothing when the user cancelled.
std::optional<QString> chooseSaveLocation(QWidget* parent, const SaveRequest& request);

// Replaces the dialog (tests); an empty function restores the desktop's.
void setSaveChooser(SaveChooser chooser);

// Writes `bytes` to `path` through a temporary file in the same folder that
// is renamed over the target, so a failed write leaves any old file as it
// was. Returns the reason when it fails.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

// "Could not save “name”: reason" for a page's message line.
QString saveFailureMessage(const QString& path, const QString& reason);
