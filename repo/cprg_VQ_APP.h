#pragma once

#include <string>

#include "DateTime.h"
#include "TAppLog.h"
#include "TComponent.h"

namespace vq {

class TSQX;
class TPRP;

// The application context of a program that places it on its data module: the program's name,
// version, file date and computer for its log lines, the application mode from the settings,
// and the application log to the debug channel, the system log file and the database log
// (rows with action "APPLOG"), each switched on its own (MitLogDebug, MitLogFile, MitLogDb;
// MitLogInfo lets information texts through). The report server sets the switches from the
// request's log parameters when it finds one on its data module.
//
// Logging never fails the caller: a log file that cannot be written is reported on the debug
// channel, a log row that cannot be written is dropped by the database component.
class TAPP : public TComponent, public TAppLog {
public:
    explicit TAPP(TComponent* AOwner);
    ~TAPP() override;

    TSQX* SQX() const { return m_oSQX; }
    void SetSQX(TSQX* p) { m_oSQX = p; }
    TSQX* SQX2() const { return m_oSQX2; }
    void SetSQX2(TSQX* p) { m_oSQX2 = p; }
    TPRP* PRP() const { return m_oPRP; }
    void SetPRP(TPRP* p) { m_oPRP = p; }

    TDateTime AktDateTime() const { return m_dAktDateTime; }
    const std::string& Delim() const { return m_sDelim; }
    void SetDelim(const std::string& s) { m_sDelim = s; }
    const std::string& NameKunde() const { return m_sNameKunde; }
    void SetNameKunde(const std::string& s) { m_sNameKunde = s; }
    const std::string& NameProgramm() const { return m_sProgName; }
    void SetNameProgramm(const std::string& s) { m_sProgName = s; }
    const std::string& LogFileName() const { return m_sLogFile; }
    // Names the system log file (a file already written in this run is left for the new one).
    void SetLogFileName(const std::string& s);

    bool MitLogDebug() const { return m_bMitLogDebug; }
    void SetMitLogDebug(bool b) { m_bMitLogDebug = b; }
    bool MitLogDb() const { return m_bMitLogDb; }
    void SetMitLogDb(bool b) { m_bMitLogDb = b; }
    bool MitLogFile() const { return m_bMitLogFile; }
    void SetMitLogFile(bool b) { m_bMitLogFile = b; }
    bool MitLogInfo() const { return m_bMitLogInfo; }
    void SetMitLogInfo(bool b) { m_bMitLogInfo = b; }

    // The settings value QEL/SAPMODUS, read once.
    std::string AppModus();

    // "APPLOG;" stamp; program; version; file date; computer; unit; function; text; (each
    // field followed by Delim). A text that is such a line already is returned unchanged.
    std::string LogFormat(const std::string& sText, const std::string& sUnit,
                          const std::string& sFunction) override;
    // bMitVorspann is taken and passed on; it does not change the output.
    virtual void LogDb(const std::string& sText, bool bMitVorspann);
    virtual void LogDebug(const std::string& sText, bool bMitVorspann);
    virtual void LogAlles(const std::string& sText, bool bMitVorspann);
    virtual void LogFile(const std::string& sText, bool bMitVorspann);
    void LogError(const std::string& sText, bool bMitVorspann) override;
    void LogInfo(const std::string& sText, bool bMitVorspann) override;
    void LogDebugInfo(const std::string& sText, bool bMitVorspann) override;

    // Makes this component the application logger of SQX and SQX2.
    void SetSQXConnection();

    const std::string& AppName() const { return m_sAppName; }
    const std::string& AppVersion() const { return m_sAppVersion; }
    const std::string& AppDatum() const { return m_sAppDatum; }
    const std::string& ComputerName() const { return m_sComputerName; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void SammleAppDaten();

    TSQX* m_oSQX = nullptr;
    TSQX* m_oSQX2 = nullptr;
    TPRP* m_oPRP = nullptr;
    TDateTime m_dAktDateTime = 0;
    std::string m_sDelim = ";";
    std::string m_sAppName;
    std::string m_sAppVersion;
    std::string m_sAppDatum;
    std::string m_sAppModus;
    bool m_bAppModusIsSet = false;
    std::string m_sComputerName;
    bool m_bSchonMal = false;
    std::string m_sNameKunde;
    std::string m_sProgName;
    std::string m_sLogFile;
    bool m_bMitLogDebug = false;
    bool m_bMitLogDb = false;
    bool m_bMitLogFile = false;
    bool m_bMitLogInfo = false;
};

}  // namespace vq
