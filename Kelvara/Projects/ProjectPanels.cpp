/*
 * Puts the desktop behind the ProjectPanels interface: Qt file dialogs for the choices and a D-Bus
 * call for showing a path. The choosers build a dialog, run it modally and turn a cancelled one
 * into an empty answer, so a caller tests the answer and nothing else. Nothing is kept between
 * calls, and they block until the user or the bus has answered.
 */
#include "Kelvara/Projects/ProjectPanels.hpp"

#include "Kelvara/Common/DesktopServices.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace {

// Written in Qt's one-string form; chooseExportFile splits it at ";;" into the two filters that
// setNameFilters expects.
const QString projectFilter = QStringLiteral("Kelvara projects (*.kelvara);;JSON (*.json)");

class DesktopProjectPanels final : public ProjectPanels {
public:
    QStringList chooseImportFiles() override
    {
        QFileDialog dialog(QApplication::activeWindow(),
                           QStringLiteral("Choose Kelvara project files (.kelvara), from this or any earlier version."));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters({QStringLiteral("Kelvara projects (*.kelvara *.json)"), QStringLiteral("All files (*)")});
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.selectedFiles();
    }

    std::optional<QString> chooseBackupFolder() override
    {
        QFileDialog dialog(QApplication::activeWindow(),
                           QStringLiteral("Choose a folder for a copy of all Kelvara projects."));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Back Up Here"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> chooseExportFile(const QString& suggestedName) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(projectFilter.split(QStringLiteral(";;")));
        // Added to a typed name that has no suffix, so "Loop" becomes "Loop.kelvara" while
        // "Loop.json" stays.
        dialog.setDefaultSuffix(QStringLiteral("kelvara"));
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    void reveal(const QString& path) override
    {
        // The freedesktop file-manager interface shows an item selected in
        // its folder; without a file manager on the session bus, open the
        // folder itself.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Blocks for at most 3000 ms. A missing service comes back as an error message rather than
        // a reply, which leads to the fallback below.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) return;
        const QFileInfo info(path);
        // For a file the address is its parent folder, so the file itself is not opened; a folder
        // is passed as it is.
        DesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? path : info.absolutePath()));
    }
};

} // namespace

std::unique_ptr<ProjectPanels> makeDesktopProjectPanels() { return std::make_unique<DesktopProjectPanels>(); }
