#include "MessageBoxNotifier.h"

#include <QApplication>
#include <QMessageBox>

namespace vq {

namespace {

// Texts from the system's own code may carry CR LF line ends.
QString Text(const std::string& s) {
    return QString::fromStdString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

void MessageBoxNotifier::warning(const std::string& title, const std::string& text) {
    QMessageBox::warning(QApplication::activeWindow(), Text(title), Text(text));
}

void MessageBoxNotifier::error(const std::string& title, const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), Text(title), Text(text));
}

void MessageBoxNotifier::information(const std::string& title, const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), Text(title), Text(text));
}

bool MessageBoxNotifier::question(const std::string& title, const std::string& text,
                                  bool defaultAnswer) {
    const auto def = defaultAnswer ? QMessageBox::Yes : QMessageBox::No;
    return QMessageBox::question(QApplication::activeWindow(), Text(title), Text(text),
                                 QMessageBox::Yes | QMessageBox::No, def) == QMessageBox::Yes;
}

}  // namespace vq
