#include "cprg_VQ_APP.h"

#include "AppLogLine.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_VQ_SQX.h"
#include "cprg_VQ_TRP.h"
#include "system_info.h"

namespace vq {

TAPP::TAPP(TComponent* AOwner) : TComponent(AOwner), m_dAktDateTime(Now()) {}

TAPP::~TAPP() {
    // Database components that outlive this one must not log through it any more.
    for (TSQX* sqx : {m_oSQX, m_oSQX2})
        if (sqx && sqx->AppConnection() == this) sqx->SetAppConnection(nullptr);
}

void TAPP::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == m_oSQX) m_oSQX = nullptr;
    if (AComponent == m_oSQX2) m_oSQX2 = nullptr;
    if (m_oPRP && AComponent == m_oPRP) m_oPRP = nullptr;
}

void TAPP::SetLogFileName(const std::string& s) {
    m_sLogFile = s;
    SetSystemLogFileName(s, false);
}

std::string TAPP::AppModus() {
    // Read once there is a database to read it from; a read before that is not kept.
    if (!m_bAppModusIsSet && m_oSQX) {
        m_sAppModus = m_oSQX->SyiGetS("QEL", "SAPMODUS", "");
        m_bAppModusIsSet = true;
    }
    return m_sAppModus;
}

void TAPP::SammleAppDaten() {
    if (m_bSchonMal) return;
    m_sAppName = os::programPath();
    m_sAppVersion = FileVersionText(m_sAppName);
    m_sAppDatum = FileDateText(m_sAppName);
    m_sComputerName = GetComputerNameText();
    m_bSchonMal = true;
}

std::string TAPP::LogFormat(const std::string& sText, const std::string& sUnit,
                            const std::string& sFunction) {
    SammleAppDaten();
    if (StrLeft(sText, 7) == "APPLOG;") return sText;
    const std::string& d = m_sDelim;
    return "APPLOG;" + DateToStamp(Now()) + d + m_sAppName + d + m_sAppVersion + d + m_sAppDatum +
           d + m_sComputerName + d + sUnit + d + sFunction + d + sText + d;
}

void TAPP::LogDb(const std::string& sText, bool /*bMitVorspann*/) {
    // The database log is switched like the other two channels, and the row is written only
    // where the installation keeps a database log at all (DB/LOGGING).
    if (m_bMitLogDb && m_oSQX) m_oSQX->SylLog("APPLOG", sText, "", 0, false);
}

void TAPP::LogDebug(const std::string& sText, bool /*bMitVorspann*/) {
    if (m_bMitLogDebug) DebugOut(sText, true);
}

void TAPP::LogFile(const std::string& sText, bool /*bMitVorspann*/) {
    if (!m_bMitLogFile) return;
    const std::string sError = SystemLog(sText);
    if (!sError.empty()) DebugOut(sError, true);
}

void TAPP::LogAlles(const std::string& sText, bool bMitVorspann) {
    LogDebug(sText, bMitVorspann);
    LogFile(sText, bMitVorspann);
    LogDb(sText, bMitVorspann);
}

void TAPP::LogError(const std::string& sText, bool bMitVorspann) {
    if (m_bMitLogDebug) LogDebug(sText, bMitVorspann);
    if (m_bMitLogFile) LogFile(sText, bMitVorspann);
}

void TAPP::LogInfo(const std::string& sText, bool bMitVorspann) {
    if (m_bMitLogInfo) LogAlles(sText, bMitVorspann);
}

void TAPP::LogDebugInfo(const std::string& sText, bool bMitVorspann) {
    if (m_bMitLogInfo) LogDebug(sText, bMitVorspann);
}

void TAPP::SetSQXConnection() {
    if (m_oSQX) m_oSQX->SetAppConnection(this);
    if (m_oSQX2) m_oSQX2->SetAppConnection(this);
}

}  // namespace vq
