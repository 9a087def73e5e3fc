// The pictures of one picture page (the camera album or the picture library): one row per picture
// of the phone, with its thumbnail and full-size copies on the PC once they are fetched, and the
// page's selection. Each page owns one (PictureListModel 1.0 of module MyPictureModel).
//
// The rows come as the JSON text the native side sends (an array, or an object whose members are
// the pictures, in document order); thumbnails arrive one notice at a time and find their row
// through an id index, so a phone with many thousand pictures costs no scan per thumbnail.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct PictureItem
{
    QString id;                  // the picture's id on the phone
    QString path;                // its file on the phone
    QString title;
    QString displayName;
    QString size;                // bytes
    QString dateModified;        // seconds since 1970
    QString thumbnailPath;
    QString localpath;           // the full-size copy on the PC, empty until fetched
    QString localthumbnailPath;  // the thumbnail on the PC, empty until fetched
    bool isSelect = false;
    int rotation = 0;            // degrees the thumbnail is shown turned by (display only)
};

class PictureListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        PathRole,
        TitleRole,
        DisplayNameRole,
        SizeRole,
        DateModifiedRole,
        ThumbnailPathRole,
        LocalPathRole,
        LocalThumbnailPathRole,
        IsSelectRole,
        RotationRole,
    };

    explicit PictureListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    int selectedCount() const { return m_selected; }
    const PictureItem &at(int row) const { return m_rows.at(row); }

    // Replaces every row with the pictures of the JSON text; a text that is no JSON array or object
    // leaves the list empty. Returns the number of rows.
    Q_INVOKABLE int setPictures(const QString &json);
    // Puts one picture (a JSON object) at the top unless a row already has its path. True when added.
    Q_INVOKABLE bool insertPicture(const QString &json);
    Q_INVOKABLE void clear();

    // The thumbnail or the full-size copy of the picture with that id; false for an unknown id.
    Q_INVOKABLE bool setThumbnail(const QString &id, const QString &file);
    Q_INVOKABLE bool setLocalPath(const QString &id, const QString &file);
    // Removes the rows with these phone paths; returns how many went.
    Q_INVOKABLE int removePaths(const QStringList &paths);
    Q_INVOKABLE bool removeId(const QString &id);

    Q_INVOKABLE int rowOfId(const QString &id) const;
    Q_INVOKABLE QStringList ids() const;
    // One row as an object with the role names; empty for a row outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;

    // Selection: one row alone, one row toggled, all or none.
    Q_INVOKABLE void selectOnly(int row);
    Q_INVOKABLE void toggleSelect(int row);
    Q_INVOKABLE void setAllSelected(bool selected);
    Q_INVOKABLE bool allSelected() const { return !m_rows.isEmpty() && m_selected == m_rows.size(); }
    // The phone paths of the selected rows in list order, and the last of them ("" for none).
    Q_INVOKABLE QStringList selectedPaths() const;
    Q_INVOKABLE QString lastSelectedPath() const;
    // Turns the selected rows' thumbnails by degrees (a multiple of 90).
    Q_INVOKABLE void rotateSelected(int degrees);

signals:
    void countChanged();
    void selectionChanged();

private:
    bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }
    void reindex();
    void setSelect(int row, bool selected);
    void changed(int row, int role);

    QVector<PictureItem> m_rows;
    QHash<QString, int> m_rowOfId;   // first row of each id
    int m_selected = 0;
};
