// The SMS window's contact list: one row with a check box per phone number of a contact. The list
// keeps the entries and which of them are checked (also those a search result does not show) and
// reports every change of the checked state. Rows are widgets only where the viewport shows them:
// row i lies at (9, i × 42) and the list is n × 42 pixels high whatever the number of entries.
#pragma once

#include "contacts/smswindowcontrols.h"
#include "store/replyrecords.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;

Q_DECLARE_METATYPE(STUTACONTACTLIST)

// The key under which two phone numbers are the same person's: blanks, "-" and "_" dropped, then a
// leading "+86" or "86".
QString stripNumberForMatch(const QString &number);

class MessageContactItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowWidth = 170;
    static constexpr int rowHeight = 42;

    explicit MessageContactItem(QWidget *parent = nullptr);

    void setContact(const STUTACONTACTLIST &contact);
    const STUTACONTACTLIST &contact() const { return m_contact; }
    QCheckBox *checkBox() const { return m_checkBox; }

signals:
    void signalItemChecked(bool checked, QString contactId, QString number);

public slots:
    void slotCheckBoxClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCheckBox();

    QCheckBox *m_checkBox = nullptr;
    bool m_filled = false;
    bool m_hovered = false;
    STUTACONTACTLIST m_contact;
};

class ContentsWidget : public AbstractContentsWidget
{
    Q_OBJECT
public:
    explicit ContentsWidget(QWidget *parent = nullptr);
    ~ContentsWidget() override;

    void setContacts(const QList<STUTACONTACTLIST> &contacts);
    void setSearchResult(QList<STUTACONTACTLIST> result);
    void selectByNumbers(const QStringList &numbers);
    void selectAllVisible();
    void deselectAllVisible();

    const QList<STUTACONTACTLIST> &entries() const { return m_entries; }
    bool isChecked(const STUTACONTACTLIST &entry) const;
    // The row widget of entry i while the viewport shows it, else null.
    MessageContactItem *rowAt(int i) const { return m_rows.value(i); }
    int rowWidgetCount() const { return m_rows.size(); }

public slots:
    void slotOneContactClicked(bool checked, const QString &id, const QString &number);
    void slotContactEdited(const STUTACONTACTLIST &contact);

signals:
    void signalContactClicked(STUTACONTACTLIST contact);
    void signalSelectAll(QList<STUTACONTACTLIST> contacts);

protected:
    void syncVisible() override { syncRows(); }

private:
    void clearItems();
    void updateChecked(const STUTACONTACTLIST &entry);
    void setEntryChecked(int i, bool checked);
    // Makes row widgets for exactly the entries the viewport shows.
    void syncRows();

    QList<STUTACONTACTLIST> m_entries;
    QHash<QString, int> m_checked;  // id and number of every entry checked so far, with its count
    QHash<int, MessageContactItem *> m_rows;
    QList<MessageContactItem *> m_spare;
};
