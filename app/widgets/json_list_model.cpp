#include "json_list_model.h"

void JsonListModel::setRecords(Json records)
{
    beginResetModel();
    _records = records.is_array() ? std::move(records) : Json::array();
    endResetModel();
}

const Json& JsonListModel::record(int row) const
{
    static const Json empty = Json::object();
    if (row < 0 || size_t(row) >= _records.size())
        return empty;
    return _records[size_t(row)];
}

int JsonListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_records.size());
}

QVariant JsonListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const Json& r = record(index.row());
        return json::qs(json::firstText(r, {"name", "case_title", "full_name"}, ""));
    }
    return {};
}
