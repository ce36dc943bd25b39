#pragma once

#include "history/GridColumns.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace zuvelo {

class HistoryGrids;
class WindowContext;

// The commands of the grids' pop-up menus that act on the history: export, the total price,
// copy as new, reply, and the hidden delete.
class HistoryCommands final : public QObject
{
    Q_OBJECT

public:
    // window: the form that holds the menu actions, the compose fields and the tabs.
    HistoryCommands(WindowContext& context, QWidget& window, HistoryGrids& grids,
                    QObject* parent = nullptr);

    // "export csv" of a grid: every row of its statement, in its order, into the chosen file.
    void exportcsv(HistoryGrid grid);
    void cenavechzprv1Click();
    void kopiejakonov1Click();
    void odpovdt1Click();
    void odstranitzznam1Click();

private:
    void toComposeTab(const QString& phone, const QString& name, const QString& sms);

    WindowContext& m_context;
    HistoryGrids& m_grids;
    QLineEdit* m_phonele;
    QComboBox* m_namecb;
    QPlainTextEdit* m_smsmemo;
    QTabWidget* m_pc1;
    QWidget* m_smsts;
};

}  // namespace zuvelo
