#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TComponent.h"
#include "page_document.h"

class QIODevice;

namespace report {

// Base of the export filters: the settings the report actions use (file name, whether the file
// dialog is shown, whether the file is opened after the export) and the export itself. With
// the dialog on, the user confirms or changes the file name, when a display is there (without
// one the set name is used), in the German save dialog (GermanSaveFileName); cancelling the
// dialog is reported as an error. The file is written
// whole or not at all. Opening goes through the desktop opener of the foundation. Returns an
// empty text on success, else a German error text. Formats that allow it (PDF, HTML) are also
// written page by page while the report is being prepared, so that no more than one page is
// held in memory.
class ExportFilter : public vq::TComponent {
public:
    explicit ExportFilter(vq::TComponent* owner = nullptr);

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    bool showDialog() const { return showDialog_; }
    void setShowDialog(bool on) { showDialog_ = on; }
    // The file name is one the caller reserved as an empty file for this export: the dialog
    // offers it without asking whether to overwrite it (any other existing file is asked
    // about). The caller gives the reservation back when another name was chosen.
    bool fileNameReserved() const { return fileNameReserved_; }
    void setFileNameReserved(bool on) { fileNameReserved_ = on; }
    bool openAfterExport() const { return openAfterExport_; }
    void setOpenAfterExport(bool on) { openAfterExport_ = on; }
    // When the last export's file was to be opened and the desktop could not open it: the
    // message that names the file, its folder and why (not shown: the caller answers with it);
    // else empty.
    const std::string& openError() const { return openError_; }

    // "PDF", "RTF", ... and the file extension without dot.
    virtual const char* formatName() const = 0;
    virtual const char* extension() const = 0;

    std::string exportDocument(const PageDocument& doc);

    // True when the format is written page by page (exportPages): it has a page writer.
    virtual bool writesPageByPage() const { return false; }
    // Exports the pages as `produce` makes them into the sink it is given (a preparation);
    // the dialog and the file are taken up when the first page is about to come, so that a
    // template that does not compile leaves no file and asks nothing. `produce`'s error, or
    // the writer's, is returned and no file is left.
    std::string exportPages(const std::function<std::string(PageSink&)>& produce);

    // Writes the pages of one file one by one: begin with the document's frame (no pages) and
    // the page count, each page in order, finish to complete the file's content. Each returns
    // an empty text or the error that ends the file.
    class PageWriter {
    public:
        virtual ~PageWriter() = default;
        virtual std::string begin(const PageDocument& frame, int pageCount) = 0;
        virtual std::string page(const Page& page) = 0;
        virtual std::string finish() = 0;
    };

protected:
    // The page writer of the format into the device, for the formats that say writesPageByPage;
    // nullptr (the default) for the others.
    virtual std::unique_ptr<PageWriter> pageWriter(QIODevice& out);

    // Writes the file whole or not at all; the standard way writes into a save file through
    // write(). An empty text on success.
    virtual std::string writeFile(const PageDocument& doc, const std::string& path);
    // Writes the document into the device; an empty text on success. The standard way hands
    // the pages to the format's page writer.
    virtual std::string write(const PageDocument& doc, QIODevice& out);

private:
    // The export dialog (when it is on) and the check of the file name.
    std::string chooseFile();
    // Opens the written file with the desktop when the filter is set to; keeps why not.
    void openExported();

    std::string fileName_;
    bool showDialog_ = false;
    bool fileNameReserved_ = false;
    bool openAfterExport_ = false;
    std::string openError_;
};

}  // namespace report
