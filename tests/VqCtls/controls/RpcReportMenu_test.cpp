/*
 * Tests BuildRpcReportMenu: once the report client has shown the popup for report QEB94, the built
 * menu lists its captions and separators in a fixed order. Triggering the last action runs the
 * client's own click handler, which reports through the notifier that the explanation document is
 * missing from the empty repository folder.
 */
#include "RpcReportMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "controls_support.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "recorders.h"
#include "temp_dir.h"

namespace vq {
namespace {

using vqtest::app;

TEST(RpcReportMenu, ActionsFollowTheVisibleEntriesAndClick) {
    app();
    testsupport::TempDir tmp;
    testsupport::RecordingNotifier notes;
    TComponent owner(nullptr);
    auto* login = new TUserLogin(&owner);
    // The repository is an empty temporary folder, so the explanation document QEB94.pdf cannot be
    // found there.
    login->SetDirRepo(tmp.path());
    auto* rpc = new TRpcClient(&owner);
    rpc->SetUserLogin(login);
    rpc->ZeigePopup("QEB94", 10, 10, "", "", "", "", false, true, "", false, ttIniFile, "QEB94");

    std::unique_ptr<QMenu> menu = BuildRpcReportMenu(*rpc);
    QStringList captions;
    // Separators are written as "-" so that the whole menu compares as a single list.
    for (QAction* a : menu->actions()) captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"Fastreport-Designer starten", "-",
                                     "XLS-Ausgabe => MS-Excel ©", "RTF-Ausgabe => MS-Word ©",
                                     "HTML-Ausgabe => Browser", "-",
                                     "Erläuterungen zu Report : QEB94"}));
    // Choosing the explanation entry runs the client's click: the document is missing.
    menu->actions().last()->trigger();
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_NE(notes.lines[0].find("QEB94.pdf\" wurde nicht gefunden."), std::string::npos);
}

}  // namespace
}  // namespace vq
