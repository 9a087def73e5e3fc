// Photos that arrive after a list was filled are set into its rows in place: only the rows of the
// contacts concerned change, and only their photo, so the views keep their place, checks and order.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVector>

// For each row, setPhoto(row, photos) sets the row's photo from the map (contact id -> photo file,
// empty for none) and says whether it changed. The model then tells its views about each run of
// changed rows, for the one role.
template <class Rows, class SetPhoto>
void setPhotosInRows(QAbstractListModel *model, Rows &rows, int role, const QHash<QString, QString> &photos,
                     SetPhoto setPhoto)
{
    if (photos.isEmpty())
        return;
    const QVector<int> roles{role};
    int first = -1;
    for (int row = 0; row <= rows.size(); ++row) {
        const bool changed = row < rows.size() && setPhoto(rows[row], photos);
        if (changed && first < 0) {
            first = row;
        } else if (!changed && first >= 0) {
            emit model->dataChanged(model->index(first, 0), model->index(row - 1, 0), roles);
            first = -1;
        }
    }
}

// The common case: a row with one contact id and one photo.
template <class Row>
bool setRowPhoto(Row &row, const QString &contactId, const QHash<QString, QString> &photos)
{
    const auto found = photos.constFind(contactId);
    if (found == photos.constEnd() || row.photoUrl() == found.value())
        return false;
    row.setPhotoUrl(found.value());
    return true;
}
