#include "export_filter.h"

#include <QFileDialog>
#include <QSaveFile>

#include "gui_environment.h"
#include "shell_opener.h"

namespace report {

ExportFilter::ExportFilter(vq::TComponent* owner) : vq::TComponent(owner) {}

std::string ExportFilter::exportDocument(const PageDocument& doc) {
    std::string err = EnsurePaintingApplication();
    if (!err.empty()) return err;
    if (showDialog_ && EnsureWindowApplication("Der Exportdialog").empty()) {
        QString filter = QString("%1-Datei (*.%2)").arg(formatName(), extension());
        QString chosen = QFileDialog::getSaveFileName(
            nullptr, QString("Export als %1").arg(formatName()), QString::fromStdString(fileName_),
            filter, nullptr, QFileDialog::DontUseNativeDialog);
        if (chosen.isEmpty()) return "Der Export wurde abgebrochen.";
        fileName_ = chosen.toStdString();
    }
    if (fileName_.empty()) return "Für den Export ist kein Dateiname angegeben.";
    if (doc.pages.empty()) return "Es gibt keinen vorbereiteten Bericht zum Exportieren.";

    err = writeFile(doc, fileName_);
    if (!err.empty()) return err;
    // The export is done; a desktop that cannot open the file does not undo that.
    if (openAfterExport_) (void)os::shellOpener().open(fileName_);
    return {};
}

std::string ExportFilter::writeFile(const PageDocument& doc, const std::string& path) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return "Die Datei \"" + path + "\" kann nicht angelegt werden.";
    std::string err = write(doc, file);
    if (!err.empty()) {
        file.cancelWriting();
        return err;
    }
    if (!file.commit()) return "Die Datei \"" + path + "\" kann nicht geschrieben werden.";
    return {};
}

std::string ExportFilter::write(const PageDocument&, QIODevice&) {
    return {};
}

}  // namespace report
