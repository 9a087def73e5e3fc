// The permission list of the installer window: one row (a warning picture and a sentence) for every
// permission of the package that the table below knows.
#pragma once

#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

class labPermission : public QWidget
{
    Q_OBJECT
public:
    explicit labPermission(QWidget *parent = nullptr);

    // The description of a permission as the package names it ("android.permission.X" or "X"),
    // or an empty string for a permission the table does not know.
    QString permissionDescription(const QString &permission) const;
    // Shows the rows of one package (replacing those shown before); returns how many it shows.
    int setPermissions(const QStringList &permissions);

private:
    QFont rowFont;
    int rowHeight = 25;
    int textWidth = 400;
    int leftMargin = 30;
    int nextRowY = 0;
    QMap<QString, QString> permissionTable;
    QList<QLabel *> rowLabels;
};
