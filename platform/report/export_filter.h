#pragma once

#include <string>

#include "TComponent.h"
#include "page_document.h"

class QIODevice;

namespace report {

// Base of the export filters: the settings the report actions use (file name, whether the file
// dialog is shown, whether the file is opened after the export) and the export itself. With
// the dialog on, the user confirms or changes the file name, when a display is there (without
// one the set name is used); cancelling the dialog is reported as an error. The file is written
// whole or not at all. Opening goes through the desktop opener of the foundation. Returns an
// empty text on success, else a German error text.
class ExportFilter : public vq::TComponent {
public:
    explicit ExportFilter(vq::TComponent* owner = nullptr);

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    bool showDialog() const { return showDialog_; }
    void setShowDialog(bool on) { showDialog_ = on; }
    bool openAfterExport() const { return openAfterExport_; }
    void setOpenAfterExport(bool on) { openAfterExport_ = on; }

    // "PDF", "RTF", ... and the file extension without dot.
    virtual const char* formatName() const = 0;
    virtual const char* extension() const = 0;

    std::string exportDocument(const PageDocument& doc);

protected:
    // Writes the file whole or not at all; the standard way writes into a save file through
    // write(). An empty text on success.
    virtual std::string writeFile(const PageDocument& doc, const std::string& path);
    // Writes the document into the device; an empty text on success.
    virtual std::string write(const PageDocument& doc, QIODevice& out);

private:
    std::string fileName_;
    bool showDialog_ = false;
    bool openAfterExport_ = false;
};

}  // namespace report
