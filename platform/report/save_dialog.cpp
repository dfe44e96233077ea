#include "save_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include "qt_german.h"

namespace report {

namespace {

const QLocale& Deutsch() {
    static const QLocale de(QLocale::German, QLocale::Germany);
    return de;
}

// The file model formats sizes and dates with the system's locale; here they are German.
class GermanFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const int column = index.column();
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (column != 1 && column != 3))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (column == 1)
            return info.isDir() ? QIdentityProxyModel::data(index, role)
                                : QVariant(Deutsch().formattedDataSize(info.size()));
        return Deutsch().toString(info.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm"));
    }
};

// Asks before overwriting a file, except the reserved one while it is still empty.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& title, const QString& proposed,
               const QString& filter, const QString& reserved)
        : QFileDialog(parent, title, proposed, filter), m_reserved(reserved) {}

    void accept() override {
        const QStringList files = selectedFiles();
        setOption(QFileDialog::DontConfirmOverwrite,
                  !files.isEmpty() && IsReservation(files.first()));
        QFileDialog::accept();
    }

private:
    bool IsReservation(const QString& chosen) const {
        if (m_reserved.isEmpty()) return false;
        const QFileInfo a(chosen), b(m_reserved);
        return a.absoluteFilePath() == b.absoluteFilePath() && b.isFile() && b.size() == 0;
    }
    QString m_reserved;
};

}  // namespace

QString GermanSaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                           const QString& filter, const QString& reserved) {
    installGermanQtTexts(*QCoreApplication::instance());
    // The file types are named in the default locale's language; only while the dialog is up,
    // so that nothing else of the program changes its form.
    const QLocale before;
    QLocale::setDefault(Deutsch());
    QString chosen;
    {
        SaveDialog dialog(parent, title, proposed, filter, reserved);
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setLocale(Deutsch());
        dialog.setProxyModel(new GermanFileDetails(&dialog));
        // Size, type and date whole in the detail view.
        if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
            for (int column = 1; column <= 3; ++column)
                view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        if (!proposed.isEmpty()) dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    QLocale::setDefault(before);
    return chosen;
}

}  // namespace report
