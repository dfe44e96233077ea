/*
 * Runs an export in one of two ways. exportDocument takes a finished page document and writes it
 * whole through writeFile. exportPages hands a sink to a producer and streams each page into the
 * format's page writer as it arrives. Both first make sure a painting application exists, then
 * chooseFile settles the file name, and after success openExported records whether the desktop
 * could open the file. Files go through QSaveFile, so a failed export cancels the write and leaves
 * any existing file as it was; only commit replaces it.
 */
#include "export_filter.h"

#include <QSaveFile>

#include "cmod_sys.h"
#include "gui_environment.h"
#include "save_dialog.h"

namespace report {

namespace {
const char* const kNothingPrepared = "Es gibt keinen vorbereiteten Bericht zum Exportieren.";
}  // namespace

ExportFilter::ExportFilter(vq::TComponent* owner) : vq::TComponent(owner) {}

std::string ExportFilter::chooseFile() {
    // The dialog runs only when it is switched on and a window application can be had
    // (EnsureWindowApplication returns an empty text); otherwise the name already set is used as
    // it is. A reserved name is passed a second time so the dialog accepts it without an overwrite
    // question.
    if (showDialog_ && EnsureWindowApplication("Der Exportdialog").empty()) {
        const QString filter = QString("%1-Datei (*.%2)").arg(formatName(), extension());
        const QString proposed = QString::fromStdString(fileName_);
        const QString chosen =
            GermanSaveFileName(nullptr, QString("Export als %1").arg(formatName()), proposed,
                               filter, fileNameReserved_ ? proposed : QString());
        if (chosen.isEmpty()) return "Der Export wurde abgebrochen.";
        fileName_ = chosen.toStdString();
    }
    if (fileName_.empty()) return "Für den Export ist kein Dateiname angegeben.";
    return {};
}

// openError_ is left empty when opening is not wanted, so a former open error never survives into
// the next export.
void ExportFilter::openExported() {
    // The export is done; a desktop that cannot open the file does not undo that, but the
    // caller's answer says it, with where the file lies.
    openError_ = openAfterExport_ ? vq::OpenDocumentInAntwort(fileName_) : std::string();
}

// The file is chosen before the page check, so an empty document still goes through the dialog
// first; openError_ is cleared up front so an export that fails early leaves no stale open error.
std::string ExportFilter::exportDocument(const PageDocument& doc) {
    openError_.clear();
    std::string err = EnsurePaintingApplication();
    if (!err.empty()) return err;
    if (!(err = chooseFile()).empty()) return err;
    if (doc.pages.empty()) return kNothingPrepared;

    err = writeFile(doc, fileName_);
    if (!err.empty()) return err;
    openExported();
    return {};
}

std::string ExportFilter::exportPages(const std::function<std::string(PageSink&)>& produce) {
    openError_.clear();
    std::string err = EnsurePaintingApplication();
    if (!err.empty()) return err;
    // The sink creates the file and the writer only in begin, so nothing is asked and no file is
    // touched until the producer announces its pages.
    class Sink : public PageSink {
    public:
        explicit Sink(ExportFilter& filter) : filter_(filter) {}
        std::string begin(const PageDocument& frame, int pageCount) override {
            std::string e = filter_.chooseFile();
            if (!e.empty()) return e;
            if (pageCount <= 0) return kNothingPrepared;
            const std::string& path = filter_.fileName();
            file = std::make_unique<QSaveFile>(QString::fromStdString(path));
            if (!file->open(QIODevice::WriteOnly))
                return "Die Datei \"" + path + "\" kann nicht angelegt werden.";
            writer = filter_.pageWriter(*file);
            if (!writer)
                return "Das Format " + std::string(filter_.formatName()) +
                       " wird nicht seitenweise geschrieben.";
            return writer->begin(frame, pageCount);
        }
        // Relies on begin having set the writer before the producer delivers pages.
        std::string page(Page& page) override { return writer->page(page); }

        std::unique_ptr<QSaveFile> file;
        std::unique_ptr<PageWriter> writer;

    private:
        ExportFilter& filter_;
    } sink(*this);
    err = produce(sink);
    // finish runs only when the producer succeeded and begin got as far as creating a writer.
    if (err.empty() && sink.writer) err = sink.writer->finish();
    sink.writer.reset();  // done with the file before it is kept or dropped
    // No file means begin never reached the point of creating one: the producer did not call it
    // (reported as nothing prepared) or chooseFile or the page count stopped it with its own
    // error.
    if (!sink.file) return err.empty() ? kNothingPrepared : err;
    if (!err.empty()) {
        sink.file->cancelWriting();
        return err;
    }
    if (!sink.file->commit())
        return "Die Datei \"" + fileName_ + "\" kann nicht geschrieben werden.";
    openExported();
    return {};
}

// The default has no page writer; write then produces nothing for such a format.
std::unique_ptr<ExportFilter::PageWriter> ExportFilter::pageWriter(QIODevice&) {
    return nullptr;
}

// QSaveFile writes to a temporary file and replaces path only on commit; cancelWriting drops the
// temporary so a failed write leaves the old file.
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

std::string ExportFilter::write(const PageDocument& doc, QIODevice& out) {
    std::unique_ptr<PageWriter> writer = pageWriter(out);
    // Without a page writer nothing is written into the device and an empty text (success) is
    // returned.
    if (!writer) return {};
    std::string err = writer->begin(doc, static_cast<int>(doc.pages.size()));
    // The loop stops at the first page error, and finish is then skipped.
    for (size_t i = 0; i < doc.pages.size() && err.empty(); ++i) err = writer->page(doc.pages[i]);
    if (err.empty()) err = writer->finish();
    return err;
}

}  // namespace report
