#pragma once

#include "utils/json_util.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

// A list of record maps for a QListView whose delegate paints each record.
class JsonListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Every element of a list, in order.
    void setRecords(Json records);
    // The elements at these positions of a shared list, in this order (nothing is copied).
    void setRows(std::shared_ptr<const Json> list, std::vector<size_t> positions);
    const Json& record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const Json> _list;
    std::vector<size_t> _positions;
};
