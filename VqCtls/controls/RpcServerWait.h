#pragma once

class QAbstractButton;
class QDialog;

namespace vq {

class TRpcClient;

// The wait for the report server in a program with a window. While the server runs the
// program's windows stay alive (painted, their timers running): the event loop runs on, the
// cursor shows that the program is busy, the report buttons are disabled, and a small window
// "Bericht wird erstellt" over the program says which report is being made and offers
// "Abbrechen" (Escape too), which ends the server. The window is modal: the program takes no
// other input meanwhile, so no second request and no page change or close can start under the
// running one. A server that runs past its time limit is ended as well.
//
// InstallRpcServerWait makes every TRpcClient wait this way.
void InstallRpcServerWait();

// Marks a button as a report button: disabled while a report is being made.
void SetReportButton(QAbstractButton* b);
bool IsReportButton(const QAbstractButton* b);

// The window shown while a report is being made; nullptr at other times.
QDialog* RpcServerWaitDialog();

}  // namespace vq
