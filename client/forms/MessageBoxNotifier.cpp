#include "MessageBoxNotifier.h"

#include <QApplication>
#include <QMessageBox>

#include "cmod_Meldung.h"

namespace vq {

namespace {

// Texts from the system's own code may carry CR LF line ends.
QString Text(const std::string& s) {
    return QString::fromStdString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A warning or error box: the text as a planner reads it, the whole original text (an
// application-log line with the statement, say) under "Details".
// A text that carries its details in a line "Details: " (a report server's answer) keeps them
// there.
void Zeige(QMessageBox::Icon icon, const std::string& title, const std::string& text) {
    TBenutzerMeldung meldung = TextUndDetails(text);
    if (meldung.sDetails.empty()) meldung = MeldungFuerBenutzer(text);
    QMessageBox box(icon, Text(title), Text(meldung.sText), QMessageBox::Ok,
                    QApplication::activeWindow());
    if (!meldung.sDetails.empty()) box.setDetailedText(Text(meldung.sDetails));
    box.exec();
}

}  // namespace

void MessageBoxNotifier::warning(const std::string& title, const std::string& text) {
    Zeige(QMessageBox::Warning, title, text);
}

void MessageBoxNotifier::error(const std::string& title, const std::string& text) {
    Zeige(QMessageBox::Critical, title, text);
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
