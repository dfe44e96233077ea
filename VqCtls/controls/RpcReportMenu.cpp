/*
 * Turns the report client's menu items into a QMenu of actions carrying their tags, and installs a
 * presenter that shows that menu at a given screen point.
 */
#include "RpcReportMenu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>

#include "cprg_VQ_Rpc_Client.h"

namespace vq {

std::unique_ptr<QMenu> BuildRpcReportMenu(TRpcClient& client, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    for (const TRpcMenuItem& item : client.MenuItems()) {
        if (!item.Visible) continue;
        if (item.Caption == "-") {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.Caption));
        action->setData(item.Tag);
        const int tag = item.Tag;
        // The report line (tag 10) only names the report.
        if (tag == 10) {
            action->setEnabled(false);
            continue;
        }
        // The lambda holds the client by reference, so the menu must not outlive the client.
        QObject::connect(action, &QAction::triggered, [&client, tag] { client.PopupItemClick(tag); });
    }
    return menu;
}

void InstallRpcReportMenu() {
    TRpcClient::SetPopupPresenter([](TRpcClient& client, int x, int y) {
        std::unique_ptr<QMenu> menu = BuildRpcReportMenu(client);
        // exec blocks until a choice is made or the menu closes; the unique_ptr deletes the menu
        // when the presenter returns.
        menu->exec(QPoint(x, y));
    });
}

}  // namespace vq
