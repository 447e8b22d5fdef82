#pragma once
// The modal panels and the file viewer behind import, backup, export and
// "show the folder". The store asks through this interface, so tests script
// the answers and no dialog opens.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ProjectPanels {
public:
    virtual ~ProjectPanels() = default;

    // Project files to import, in the panel's order; empty when cancelled.
    virtual QStringList chooseImportFiles() = 0;
    // The folder to hold a backup folder; none when cancelled.
    virtual std::optional<QString> chooseBackupFolder() = 0;
    // Where to write an exported project, proposing `suggestedName`; none when cancelled.
    virtual std::optional<QString> chooseExportFile(const QString& suggestedName) = 0;
    // Shows `path` selected in the desktop's file viewer.
    virtual void reveal(const QString& path) = 0;
};

// The desktop's open and save dialogs; the file viewer through the
// freedesktop FileManager1 service, else the folder opened.
std::unique_ptr<ProjectPanels> makeDesktopProjectPanels();
