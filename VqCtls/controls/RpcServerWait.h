#pragma once

class QDialog;

namespace vq {

class TRpcClient;

// A report request in a program with a window. From the request's first step on, the cursor
// shows that the program is busy and the contents of the program's windows rest (disabled):
// nothing there can be used until the answer is in, and a second click of a double click finds
// a disabled button. While the server runs the program's windows stay alive (painted, their
// timers running): the event loop runs on, and a small window "Bericht wird erstellt" over the
// program says which report is being made and offers "Abbrechen" (Escape too), which ends the
// server. The window is modal: the program takes no other input meanwhile, so no second request
// and no page change or close can start under the running one. A server that runs past its time
// limit is ended as well.
//
// InstallRpcServerWait makes every TRpcClient run and wait this way; RemoveRpcServerWait puts
// back the built-in blocking wait without a display.
void InstallRpcServerWait();
void RemoveRpcServerWait();

// The window shown while a report is being made; nullptr at other times.
QDialog* RpcServerWaitDialog();

}  // namespace vq
