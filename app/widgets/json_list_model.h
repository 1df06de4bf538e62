#pragma once

#include "utils/json_util.h"

#include <QAbstractListModel>

// A list of record maps for a QListView whose delegate paints each record.
class JsonListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(Json records);
    const Json& records() const { return _records; }
    const Json& record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Json _records = Json::array();
};
