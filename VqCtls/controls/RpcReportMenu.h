#pragma once

#include <memory>

class QMenu;
class QWidget;

namespace vq {

class TRpcClient;

// The report menu of the report-server client as a Qt pop-up menu: one action per visible
// entry (separators for "-"), each carrying its tag; choosing one calls the client's
// PopupItemClick. InstallRpcReportMenu makes every TRpcClient show its menu this way.
std::unique_ptr<QMenu> BuildRpcReportMenu(TRpcClient& client, QWidget* parent = nullptr);
void InstallRpcReportMenu();

}  // namespace vq
