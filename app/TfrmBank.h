#pragma once

#include "app/WarehouseControls.h"
#include "warehouse/GoodsModel.h"
#include "warehouse/GoodsStore.h"

#include <memory>
#include <QDialog>
#include <QTimer>

class Database;
class DatabaseGoodsStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolButton;
class TKVImageBtn;
class UserMessages;

// The warehouse window: keeps the goods catalogue (every change saved at once) and lets the
// user pick order counts; on OK the main window turns the ordered goods into invoice rows.
// The goods are in the goods file or in the database; on the database the window also takes
// goods in from a goods file and writes them out to one.
class TfrmBank : public QDialog
{
    Q_OBJECT
public:
    TfrmBank(UserMessages *messages, const QString &dataPath, const QLocale &locale,
             QWidget *parent = nullptr);
    TfrmBank(UserMessages *messages, Database &database, const QLocale &locale, QWidget *parent = nullptr);
    ~TfrmBank() override;

    GoodsCatalogue &store() { return *m_store; }
    const QList<TDataMem> &memData() const { return m_store->goods(); }
    // Deducts the order counts and saves; run by the confirm button before the window closes.
    bool DoBuy();
    bool inAddMode() const { return InAddNew; }
    // Names in Persian letter forms (yeh and kaf), as the invoice shows them with the same
    // setting; off, names show as stored.
    void setPersianLetters(bool persian);

    // The handlers, as the window wires them.
    void FillList(bool ShowAll);
    void FillSearch(const QString &Text);
    void PageSelChange(int tab);
    void edtSearchChange();
    void pnllblSearchClick();
    void lv1SelectItem();
    void edtCountExChange();
    void edtCountChange();
    void btnNewClick();
    void btnADDClick();
    void btnDeleteClick();
    void ud1Click(bool up);
    void tmrSUMTimer();
    void btn1Click();
    void btnBackClick();
    // On the database: goods in from a goods file, and the catalogue out to one.
    void importGoodsFile();
    void exportGoodsFile();

    // While a mouse button is held on the goods list, the timer steps the order count.
    enum class StepMode { None, CountingUp, CountingDown };
    StepMode stepMode() const { return m_stepMode; }
    QTimer *timer() { return &m_stepTimer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TfrmBank(UserMessages *messages, std::unique_ptr<GoodsCatalogue> store, QWidget *parent);
    void buildWindow();
    QWidget *buildTopRow();
    QWidget *buildEntryRows();
    QWidget *buildToolRow();
    void setBrowsingEnabled(bool enabled);
    void placeSearchLabel();
    void searchToFirstHit();
    // The list's current row; -1 for none.
    int currentRow() const;
    void refillShownTab();
    void cancelAdding();
    void showOrderCount(qint64 count);
    QString shownName(const QString &name) const;
    // The name field's text to store.
    QString typedName() const;
    void report(const QString &error);
    // After a save that wrote "?" for characters of the goods name the file has no place for.
    void reportLostCharacters(const QString &name);
    void FormMouseDown();

    UserMessages *m_messages;
    std::unique_ptr<GoodsCatalogue> m_store;
    DatabaseGoodsStore *m_databaseGoods; // the store when it is the database's, else null
    GoodsModel m_goods{m_store.get()};   // after the store it shows, and gone before it
    bool InAddNew = false;
    StepMode m_stepMode = StepMode::None;
    QTimer m_stepTimer;
    bool m_filling = false;

    TKVImageBtn *btnBack = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QLabel *m_picture = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLineEdit *edtCountEx = nullptr;
    QLineEdit *edtCount = nullptr;
    QLineEdit *edtSearch = nullptr;
    QLabel *pnllblSearch = nullptr;
    QToolButton *btnADD = nullptr;
    QToolButton *btnNew = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *m_importButton = nullptr;
    QToolButton *m_exportButton = nullptr;
    QWidget *m_countStepper = nullptr;
    QTabBar *PageSel = nullptr;
    GoodsList *m_goodsList = nullptr;
};
