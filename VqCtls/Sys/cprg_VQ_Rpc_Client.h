#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DateTime.h"
#include "TComponent.h"
#include "cmod_TypCodes.h"
#include "pas_ParamRpc.h"
#include "process.h"

namespace vq {

class TUserLogin;
class TRpcClient;

// Event with a cancel flag (false when called).
using TRpcClientEvent_Notify = std::function<void(TRpcClient& Sender, bool& Cancel)>;

// How the wait for a started report server ended. Abgebrochen and Zeitlimit: the waiter ended
// the server.
enum class TServerEnde { Beendet, Abgebrochen, Zeitlimit };

// One entry of the report menu.
struct TRpcMenuItem {
    int Tag = 0;
    std::string Caption;
    bool Visible = true;
};

// Asks the report server for a report: fills the report request document from its settings and
// the linked login component, writes it enciphered into the next free exchange file, starts
// W260Repo with that file, waits for it and reads the response back. The SOAP transfer types
// hand the enciphered document to event handlers of the host program instead. It also keeps the
// report menu that the print buttons open with the right mouse button; a program with a window
// installs the presenter that shows it (SetPopupPresenter).
//
// The wait for the server is the installed waiter's (SetServerWarten): a program with a window
// keeps it alive meanwhile and lets the user cancel. A server that runs longer than the time
// limit is ended: the per-user input file's value ZEITLIMIT in section REPORTSERVER, in seconds
// (kStandardZeitLimit when missing; 0 waits without limit). Requests whose server shows a
// window for the user (preview, designer, the export dialogs of XLS, XML, RTF and HTM) have no
// limit. A request counts as running from its first step on, before anything lets the caller's
// window handle its pending events: a second click that such a step delivers finds it running.
// While one request runs, every further request is refused with kLaeuft. The installed run
// display (SetLaufAnzeige) shows meanwhile that the program is busy.
//
// Every request returns its error text, empty on success; nothing throws.
class TRpcClient : public TComponent {
public:
    explicit TRpcClient(TComponent* AOwner);
    ~TRpcClient() override;

    TUserLogin* UserLogin() const { return m_oUserLogin; }
    void SetUserLogin(TUserLogin* login) { m_oUserLogin = login; }
    TParamRpc* ParamRpc() const { return m_oParamRpc.get(); }

    std::string ZeigeBericht(const std::string& sReport, TReportModus rm, TAusgabeTyp at,
                             const std::string& sFilter, const std::string& sDatumAnf,
                             const std::string& sDatumEnd, const std::string& sDatumStich,
                             bool bOutput, bool bDesigner, const std::string& sReportMethode,
                             bool bZusatzAbfrage, TTransferTyp tt,
                             const std::string& sReportKuerzel);
    std::string ZeigePDF(const std::string& sReport, const std::string& sFilter,
                         const std::string& sDatumAnf, const std::string& sDatumEnd,
                         const std::string& sDatumStich, const std::string& sTransferTyp,
                         const std::string& sKuerzel);
    std::string ZeigePopup(const std::string& sReport, int x, int y, const std::string& sFilter,
                           const std::string& sDatumAnf, const std::string& sDatumEnd,
                           const std::string& sDatumStich, bool bOutput, bool bDesigner,
                           const std::string& sReportMethode, bool bZusatzAbfrage,
                           TTransferTyp tt, const std::string& sReportKuerzel);
    std::string ExecuteStandardRep(const std::string& sReportModus,
                                   const std::string& sAusgabeTyp, const std::string& sFilter,
                                   const std::string& sTransferTyp);
    std::string Execute();
    std::string ExecuteRpcCreate(const std::string& sKlarIni, bool bShow);
    std::string ExecuteRpcFile(const std::string& sKlarIni, bool bShow);
    std::string ExecuteRpcTest(const std::string& sTestText);
    std::string LadeIniDatei(const std::string& sIniFileName);

    // The report menu: its entries, and the click on one of them.
    const std::vector<TRpcMenuItem>& MenuItems() const { return m_MenuItems; }
    void PopupItemClick(int iTag);
    // Shows the menu at a screen position and calls PopupItemClick for the chosen entry.
    using TPopupPresenter = std::function<void(TRpcClient& client, int x, int y)>;
    static void SetPopupPresenter(TPopupPresenter presenter);

    std::string Soap_Uri() const;

    // Waits for the report server with process id iPid until it ends, the user cancels or
    // iZeitLimitSek seconds have passed (0: no limit), and ends it in the latter two cases;
    // ausgang receives how the process ended. The built-in waiter blocks the calling thread and
    // offers no cancel; a program with a window installs its own (nullptr puts the built-in one
    // back).
    using TServerWarten = std::function<TServerEnde(TRpcClient& client, int iPid, int iZeitLimitSek,
                                                    os::ProcessExit& ausgang)>;
    static void SetServerWarten(TServerWarten warten);
    static TServerEnde WarteBlockierend(int iPid, int iZeitLimitSek, os::ProcessExit& ausgang);
    // True while a request runs, from its first step to its answer.
    bool Laeuft() const { return m_bLaeuft; }
    // Called when a request begins (bLaeuft true) and when it has ended: a program with a window
    // rests what cannot be used meanwhile and shows that it is busy. nullptr: nothing is shown.
    using TLaufAnzeige = std::function<void(TRpcClient& client, bool bLaeuft)>;
    static void SetLaufAnzeige(TLaufAnzeige anzeige);
    // The time limit in seconds that a request of the document's mode and output type gets; 0
    // for none.
    int ServerZeitLimit() const;
    static constexpr int kStandardZeitLimit = 300;
    static constexpr const char* kLaeuft =
        "Es wird bereits ein Bericht erstellt. Bitte warten Sie, bis er fertig ist.";
    // The answer when the report server could not be started (the response's preset), and when
    // it ended without rewriting the exchange file; either is followed by a line "Details: …"
    // that says why or how the server ended.
    static constexpr const char* kNichtAngesprochen =
        "Reportserver konnte nicht angesprochen werden.";
    static constexpr const char* kOhneAntwort = "Der Report-Server hat sich ohne Antwort beendet.";

    // Settings of the next request.
    TAusgabeTyp ReportTypAusgabe() const { return m_oAusgabeTyp; }
    void SetReportTypAusgabe(TAusgabeTyp v) { m_oAusgabeTyp = v; }
    TReportTyp ReportTyp() const { return m_oReportTyp; }
    void SetReportTyp(TReportTyp v) { m_oReportTyp = v; }
    TReportModus ReportModus() const { return m_oReportModus; }
    void SetReportModus(TReportModus v) { m_oReportModus = v; }
    TTransferTyp TransferTyp() const { return m_oTransferTyp; }
    void SetTransferTyp(TTransferTyp v) { m_oTransferTyp = v; }

    TRpcClientEvent_Notify OnZeigeBericht, OnRpcInit, OnRpcTest, OnRpcFile, OnRpcCreate;

    int Soap_Port = 1024;
    std::string Soap_Server = "localhost";
    std::string Soap_Interface = "IZunfReport";
    std::string ErrorText, RequestText, ResponseText;
    bool Pr_DebugRpc = false;
    std::string Par1, Par2, Par3, Par4, Par5;
    std::string Pr_Titel1, Pr_Titel2, Pr_Titel3;
    std::string Rm_LogFile;
    bool Rm_Logging = false;
    std::string Rm_Methode, Rm_MethodeCom, Rm_OutputClientDir, Rm_OutputFilePattern;
    int Rm_OutputFileLifetime = 0;
    std::string Rm_ReportUser, Rm_ReportKuerzel, Rm_ReportDir, Rm_ReportName;
    std::string Rm_ReportTyp, Rm_TranssferTyp, Rm_ViewerModus, Rm_LogParameter;
    std::string Filter;
    std::string Ri_ImportDir, Ri_ImportDirDone, Ri_ImportDirError, Ri_ImportFilePattern,
        Ri_ImportMethode;
    bool ZusatzAbfrage = false;
    // The last exchange file and the plain document text written into it.
    std::string Rm_IniFilename, Rm_IniContent;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    class TLauf;
    std::string executeRequest();
    void fillRequest();
    void exchangeFileTransfer();
    void soapTransfer();
    void setFilterDates(const std::string& sAnf, const std::string& sEnd,
                        const std::string& sStich);

    TUserLogin* m_oUserLogin = nullptr;
    std::unique_ptr<TParamRpc> m_oParamRpc;
    std::vector<TRpcMenuItem> m_MenuItems;
    TAusgabeTyp m_oAusgabeTyp = atPDF;
    TReportTyp m_oReportTyp = rtFR3;
    TReportModus m_oReportModus = rmViewer;
    TTransferTyp m_oTransferTyp = ttIniFile;
    TDateTime m_dDatumAnf = 0, m_dDatumEnd = 0, m_dDatumStich = 0;
    bool m_bDesigner = false, m_bOutput = false;
    bool m_bLaeuft = false;
};

}  // namespace vq
